#pragma once

#include "core/models/team_meeting_records.h"
#include "features/teams/data/channel_admin_repository.h"
#include "features/teams/presentation/dialog_row_model.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

class ChannelAdvancedSession;
class LifetimeGuard;

// The channel settings dialog's state and every request it makes, for one opening: the member
// list and the member's role read before the dialog shows, the moderation settings and bans,
// the member actions, rename, archive and delete. It belongs to the dialog's host and goes with
// it, so an answer that comes after the dialog closed changes nothing.
class ChannelSettingsSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.channelSettings")
    Q_PROPERTY(QString channelId READ channelId CONSTANT)
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    // The text of the name field; it outlives the reloads that remake the view.
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    Q_PROPERTY(bool prepared READ prepared NOTIFY changed)
    // The manager view (any role but "MEMBER", an unknown one included).
    Q_PROPERTY(bool manager READ manager NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // What the last change's failure was (Notice), until a change succeeds.
    Q_PROPERTY(int notice READ notice NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(int expirationSeconds READ expirationSeconds NOTIFY changed)
    Q_PROPERTY(bool membersKnown READ membersKnown NOTIFY changed)
    Q_PROPERTY(bool bansKnown READ bansKnown NOTIFY changed)
    // Rows {key, userId, name, role, muted, me}, in the service's order.
    Q_PROPERTY(vesk::DialogRowModel *members READ memberModel CONSTANT)
    // Rows {key, banId, label}.
    Q_PROPERTY(vesk::DialogRowModel *bans READ banModel CONSTANT)
public:
    enum Notice { NoNotice, Refused, Unsaved };
    Q_ENUM(Notice)

    ChannelSettingsSession(
        TeamsDialogServices services, QString channelId, QString channelName, QString myUserId, QObject *parent);

    QString channelId() const { return m_channelId; }
    QString channelName() const { return m_channelName; }
    QString currentName() const { return m_currentName; }
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    bool prepared() const { return m_prepared; }
    bool manager() const;
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    int notice() const { return m_notice; }
    bool readOnly() const { return m_settings.readOnly; }
    int expirationSeconds() const { return m_settings.messageExpirationSeconds; }
    bool membersKnown() const { return m_members.has_value(); }
    bool bansKnown() const { return m_bansKnown; }
    DialogRowModel *memberModel() { return &m_memberModel; }
    DialogRowModel *banModel() { return &m_banModel; }

    // Reads the members and the member's role together, then tells `ready`.
    Q_INVOKABLE void prepare();
    // The settings and bans, again (the dialog's first step).
    Q_INVOKABLE void reload();

    Q_INVOKABLE void setReadOnly(bool readOnly);
    Q_INVOKABLE void setExpiration(int seconds);
    Q_INVOKABLE void setRole(const QString &userId, const QString &role);
    Q_INVOKABLE void mute(const QString &userId);
    Q_INVOKABLE void unmute(const QString &userId);
    Q_INVOKABLE void ban(const QString &userId);
    Q_INVOKABLE void lift(const QString &banId);
    Q_INVOKABLE void archive();
    // Renames to the trimmed name field; a blank or unchanged name sends nothing.
    Q_INVOKABLE void rename();
    // The dialog closed: every answer still on its way is dropped from now on.
    Q_INVOKABLE void close() { m_closed = true; }
    // Deletes the session once the current event is done (its dialog is gone by then).
    Q_INVOKABLE void discard() { deleteLater(); }
    // Deletes the channel (the dialog asks first); `deleted` follows a success.
    Q_INVOKABLE void deleteChannel();
    // A change of the advanced panel failed: the same notice as the dialog's own changes.
    Q_INVOKABLE void advancedFailed(int notice);
    // The advanced panel of this channel for `owner` (the panel), with or without its admin rows.
    Q_INVOKABLE vesk::ChannelAdvancedSession *advanced(QObject *owner, bool admin);

signals:
    void changed();
    void ready();
    void deleted();
    // A change failed (the notice is set, or stays set): the dialog shows the notice where the
    // member looks.
    void failed();

private:
    // Still shown after an await: the session lives and its dialog is open.
    bool live(const LifetimeGuard &guard) const;
    QCoro::Task<> prepareNow();
    QCoro::Task<> reloadNow();
    // Sends a change; a success clears the notice and reloads (the members too, with `members`).
    QCoro::Task<> applyNow(ChannelChange change, bool members);
    QCoro::Task<> rereadMembers();
    void setMembers(std::optional<QList<ChannelMember>> members);
    void setNoticeFrom(ChannelChangeOutcome outcome);

    TeamsDialogServices m_services;
    QString m_channelId;
    QString m_channelName;
    QString m_currentName;
    QString m_nameText;
    QString m_myUserId;
    std::optional<QString> m_myRole;
    std::optional<QList<ChannelMember>> m_members;
    ChannelSettings m_settings;
    bool m_closed = false;
    bool m_prepared = false;
    bool m_loading = true;
    bool m_busy = false;
    bool m_bansKnown = false;
    int m_notice = NoNotice;
    DialogRowModel m_memberModel;
    DialogRowModel m_banModel;
};

} // namespace vesk
