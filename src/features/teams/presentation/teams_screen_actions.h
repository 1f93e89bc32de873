#pragma once

#include "features/teams/presentation/teams_rail_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class TeamsCubit;

// What the teams page asks of its state holder beyond the plain operations: the selected
// channel with its team as plain values, the tab lists, the team a link asks for (opened again
// once the first load has answered), replies by message id and the texts the post dialog hands
// back.
class TeamsScreenActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/teams/application/teams_cubit.h")
    Q_PROPERTY(vesk::TeamsCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString teamId READ teamId NOTIFY selectionChanged)
    Q_PROPERTY(QString teamName READ teamName NOTIFY selectionChanged)
    Q_PROPERTY(QString channelId READ channelId NOTIFY selectionChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY selectionChanged)
    Q_PROPERTY(bool channelPrivate READ channelPrivate NOTIFY selectionChanged)
    // Loading with no team to show yet: the page shows only its progress indicator.
    Q_PROPERTY(bool waiting READ waiting NOTIFY selectionChanged)
    // The rail's rows, following the holder.
    Q_PROPERTY(vesk::TeamsRailModel *rail READ rail CONSTANT)
public:
    explicit TeamsScreenActions(QObject *parent = nullptr);

    TeamsCubit *cubit() const { return m_cubit; }
    void setCubit(TeamsCubit *cubit);
    bool hasSelection() const { return m_selection.has; }
    QString teamId() const { return m_selection.teamId; }
    QString teamName() const { return m_selection.teamName; }
    QString channelId() const { return m_selection.channelId; }
    QString channelName() const { return m_selection.channelName; }
    bool channelPrivate() const { return m_selection.channelPrivate; }
    bool waiting() const { return m_selection.waiting; }
    TeamsRailModel *rail() { return &m_rail; }

    // Opens the team a link asks for among the teams known now and, when the first load has
    // not answered yet, once more when it has.
    Q_INVOKABLE void openRequestedTeam(const QString &teamId);
    // Posts, Files, Notes (and Chat on the phone), then the channel's own tabs.
    Q_INVOKABLE QStringList channelTabs(bool french, bool phone, const QStringList &ownTabs) const;
    // The tab shown for the state's `index` among `count` tabs: Posts when there is no such tab.
    Q_INVOKABLE int shownTab(int index, int count) const { return index >= 0 && index < count ? index : 0; }
    // Replies to the message of the selected channel with that id, quoting it.
    Q_INVOKABLE void reply(const QString &messageId, const QString &text);
    // What a post dialog hands back: its text without the white space around it.
    Q_INVOKABLE QString postText(const QString &typed) const { return typed.trimmed(); }

    // The channel meeting's link, for the call options: `meetingAccess` answers ("" for none).
    Q_INVOKABLE void fetchMeetingAccess(const QString &channelId);
    Q_INVOKABLE bool supportsMeetingLink(const QString &channelId) const;
    Q_INVOKABLE void copyText(const QString &text) const;

signals:
    void cubitChanged();
    void selectionChanged();
    void meetingAccess(const QString &channelId, const QString &number, const QString &accessCode);

private:
    struct Selection {
        bool has = false;
        QString teamId;
        QString teamName;
        QString channelId;
        QString channelName;
        bool channelPrivate = false;
        bool waiting = false;
        friend bool operator==(const Selection &, const Selection &) = default;
    };

    void follow();

    QPointer<TeamsCubit> m_cubit;
    QMetaObject::Connection m_stateConnection;
    Selection m_selection;
    QString m_pendingTeam;
    TeamsRailModel m_rail;
};

} // namespace vesk
