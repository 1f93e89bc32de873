#pragma once

#include "features/teams/presentation/dialog_row_model.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The webhooks dialog's state and requests for one opening: the channel's webhooks, creation
// and revocation. The secret of a webhook created here lives only in this object, which goes
// with the dialog: it is never stored, logged or shown anywhere else.
class WebhooksSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.webhooks")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The list could not be read.
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // The last creation failed; the list stays.
    Q_PROPERTY(bool createFailed READ createFailed NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString newSecret READ newSecret NOTIFY changed)
    // Rows {key, webhookId, targetUrl, active}.
    Q_PROPERTY(vesk::DialogRowModel *webhooks READ webhookModel CONSTANT)
public:
    WebhooksSession(TeamsDialogServices services, QString channelId, QObject *parent);

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool createFailed() const { return m_createFailed; }
    bool creating() const { return m_creating; }
    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QString newSecret() const { return m_newSecret; }
    DialogRowModel *webhookModel() { return &m_webhookModel; }

    Q_INVOKABLE void reload();
    // Creates a webhook for the trimmed address; a blank one sends nothing.
    Q_INVOKABLE void create();
    Q_INVOKABLE void revoke(const QString &webhookId);
    Q_INVOKABLE void copySecret() const;
    // The dialog closed: the secret goes now, and every answer still on its way is dropped.
    Q_INVOKABLE void close();
    // Deletes the session once the current event is done (its dialog is gone by then).
    Q_INVOKABLE void discard() { deleteLater(); }

signals:
    void changed();

private:
    QCoro::Task<> reloadNow();
    QCoro::Task<> createNow(QString address);
    QCoro::Task<> revokeNow(QString webhookId);

    TeamsDialogServices m_services;
    QString m_channelId;
    bool m_closed = false;
    bool m_loading = true;
    bool m_failed = false;
    bool m_createFailed = false;
    bool m_creating = false;
    QString m_address;
    QString m_newSecret;
    DialogRowModel m_webhookModel;
};

} // namespace vesk
