#pragma once

#include "core/models/people.h"
#include "features/teams/presentation/dialog_row_model.h"
#include "features/teams/presentation/managed_team.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// The manage-team dialog's state for one opening: the team as the holder has it now, the
// members' names resolved through the directory, the one action that may run at a time (its
// marker), and the service's refusal of the last rename, archive or delete. Answers that come
// after the dialog closed change nothing.
class ManageTeamSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.manageTeam")
    Q_PROPERTY(vesk::ManagedTeam team READ team NOTIFY changed)
    Q_PROPERTY(bool isRemote READ isRemote CONSTANT)
    // "" while nothing runs; else what runs ("nom", "archive", "suppression" or a member's id).
    Q_PROPERTY(QString busy READ busy NOTIFY changed)
    Q_PROPERTY(bool refused READ refused NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    // Rows {key, userId, person (Person or null), me}.
    Q_PROPERTY(vesk::DialogRowModel *members READ memberModel CONSTANT)
public:
    ManageTeamSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent);

    ManagedTeam team() const;
    bool isRemote() const;
    QString busy() const { return m_busy; }
    bool refused() const { return m_refused; }
    QString failureMessage() const;
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    DialogRowModel *memberModel() { return &m_memberModel; }

    Q_INVOKABLE void rename();
    Q_INVOKABLE void archive();
    // Deletes the team (the dialog asks first); `deleted(detached channels)` follows a success.
    Q_INVOKABLE void deleteTeam();
    Q_INVOKABLE void remove(const QString &userId);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void discard() { deleteLater(); }

signals:
    void changed();
    void deleted(int detachedChannels);

private:
    QCoro::Task<> resolve();
    QCoro::Task<> renameNow(QString name);
    QCoro::Task<> archiveNow();
    QCoro::Task<> deleteNow();
    QCoro::Task<> removeNow(QString userId);
    void refreshMembers();
    bool live() const { return !m_closed; }

    TeamsDialogServices m_services;
    QPointer<TeamsCubit> m_cubit;
    QString m_teamId;
    QHash<QString, Person> m_people;
    QString m_busy;
    bool m_refused = false;
    bool m_closed = false;
    QString m_nameText;
    DialogRowModel m_memberModel;
};

} // namespace vesk
