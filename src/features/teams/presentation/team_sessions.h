#pragma once

#include "core/models/people.h"
#include "features/teams/presentation/dialog_row_model.h"
#include "features/teams/presentation/teams_dialog_services.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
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
    // {id, name, description, role (TeamRole), archived, visibility (TeamVisibility),
    // membersKnown, channels: [{id, name}]}; an empty team once it is gone.
    Q_PROPERTY(QVariantMap team READ team NOTIFY changed)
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

    QVariantMap team() const;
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

// The add-member dialog's state: the people picked, and the directory's answer for the latest
// text typed, without the team's members and the member. An answer for an older text, or one
// that comes after the dialog closed, is dropped.
class AddMemberSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.addMember")
    Q_PROPERTY(QString teamName READ teamName CONSTANT)
    Q_PROPERTY(QVariantList picked READ picked WRITE setPicked NOTIFY changed)
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
public:
    AddMemberSession(TeamsDialogServices services, TeamsCubit *cubit, QString teamId, QObject *parent);

    QString teamName() const { return m_teamName; }
    QVariantList picked() const;
    void setPicked(const QVariantList &people);
    QVariantList suggestions() const;

    // Starts a search for the trimmed text when it differs from the last one searched.
    Q_INVOKABLE void search(const QString &text);
    // Adds the picked people to the team (after the dialog closed with them).
    Q_INVOKABLE void submit();
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void discard() { deleteLater(); }

    // `people` without the member and without anyone in `excluded`.
    static QList<Person> withoutKnownMembers(const QList<Person> &people, const QSet<QString> &excluded);

signals:
    void changed();

private:
    QCoro::Task<> searchNow(QString query);

    TeamsDialogServices m_services;
    QPointer<TeamsCubit> m_cubit;
    QString m_teamId;
    QString m_teamName;
    QSet<QString> m_excluded;
    QList<Person> m_picked;
    QList<Person> m_suggestions;
    QString m_lastQuery;
    bool m_closed = false;
};

// The join-or-create module's state: its step, the team name, the channels offered for joining
// and those whose join is on its way. Answers after it closed change nothing.
class JoinOrCreateSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.joinOrCreate")
    // 0: the choice, 1: creating a team.
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    Q_PROPERTY(bool nameGiven READ nameGiven NOTIFY changed)
    // Rows {key, channelId, name, joining}.
    Q_PROPERTY(vesk::DialogRowModel *channels READ channelModel CONSTANT)
public:
    JoinOrCreateSession(TeamsCubit *cubit, QObject *parent);

    int step() const { return m_step; }
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    bool nameGiven() const { return !m_nameText.trimmed().isEmpty(); }
    DialogRowModel *channelModel() { return &m_channelModel; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void goTo(int step);
    Q_INVOKABLE void join(const QString &channelId);
    // The trimmed name to create a team with; "" when there is none.
    Q_INVOKABLE QString submittedName() const { return m_nameText.trimmed(); }
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void discard() { deleteLater(); }

signals:
    void changed();

private:
    QCoro::Task<> loadNow();
    QCoro::Task<> joinNow(QString channelId);
    void publishRows();

    QPointer<TeamsCubit> m_cubit;
    int m_step = 0;
    QString m_nameText;
    QList<std::pair<QString, QString>> m_channels; // id, name
    QSet<QString> m_joining;
    bool m_closed = false;
    DialogRowModel m_channelModel;
};

// The all-channels dialog's rows: a team's channels with whether each shows in the rail,
// following the holder's state (rows kept by diff, so a box keeps the keyboard when toggled).
class AllChannelsSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.allChannels")
    // Rows {key, channelId, name, shown}; none for a team that is gone.
    Q_PROPERTY(vesk::DialogRowModel *channels READ channelModel CONSTANT)
public:
    AllChannelsSession(TeamsCubit *cubit, QString teamId, QObject *parent);

    DialogRowModel *channelModel() { return &m_channelModel; }
    Q_INVOKABLE void toggle(const QString &channelId);
    Q_INVOKABLE void discard() { deleteLater(); }

private:
    void refresh();

    QPointer<TeamsCubit> m_cubit;
    QString m_teamId;
    DialogRowModel m_channelModel;
};

// The create-channel dialog's form: the teams of the moment it opened, the chosen team, name,
// description, type, share box and layout. It only collects: the caller creates the channel.
class CreateChannelForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TeamsDialogActions.createChannelForm")
    // [{id, name}] in the holder's order when the dialog opened.
    Q_PROPERTY(QVariantList teams READ teams CONSTANT)
    Q_PROPERTY(QString teamId READ teamId WRITE setTeamId NOTIFY changed)
    Q_PROPERTY(QString teamName READ teamName NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    // ChannelPrivacy: 0 standard, 1 private, 2 shared (the default).
    Q_PROPERTY(int privacy READ privacy WRITE setPrivacy NOTIFY changed)
    // ChannelLayout: 0 threads (the default), 1 posts.
    Q_PROPERTY(int layout READ layout WRITE setLayout NOTIFY changed)
    Q_PROPERTY(bool share READ share WRITE setShare NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
public:
    CreateChannelForm(QVariantList teams, const QString &teamId, QObject *parent);

    QVariantList teams() const { return m_teams; }
    QString teamId() const { return m_teamId; }
    void setTeamId(const QString &teamId);
    QString teamName() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    int privacy() const { return m_privacy; }
    void setPrivacy(int privacy);
    int layout() const { return m_layout; }
    void setLayout(int layout);
    bool share() const { return m_share; }
    void setShare(bool share);
    bool canCreate() const { return !m_teamId.isEmpty() && !m_name.trimmed().isEmpty(); }
    Q_INVOKABLE void discard() { deleteLater(); }

private:
    QVariantList m_teams;
    QString m_teamId;
    QString m_name;
    QString m_description;
    int m_privacy = 2;
    int m_layout = 0;
    bool m_share = false;

signals:
    void changed();
};

} // namespace vesk
