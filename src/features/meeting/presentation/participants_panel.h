#pragma once

#include "features/meeting/application/meeting_state.h"
#include "features/meeting/presentation/participant_row_list_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class InMeetingScene;
class MeetingCubit;
class MeetingLinkActions;

// What the participants panel shows and does: its sections (lobby, removed, present,
// invited) as row models, which actions the member is offered, and the actions themselves.
// Outcomes are told through `notice`; one that arrives after the panel is gone goes to the
// scene's banner directly, since the banner belongs to the scene.
//
//     ParticipantsPanel { id: people; cubit: root.cubit; scene: root.scene; onNotice: t => root.notice(t) }
//     Repeater { model: people.lobby; delegate: ... onAdmit: people.admit(userId) }
class ParticipantsPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("features/meeting/presentation/in_meeting_scene.h")
    Q_MOC_INCLUDE("features/meeting/presentation/meeting_link_actions.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(vesk::meeting::InMeetingScene *scene READ scene WRITE setScene NOTIFY sceneChanged)
    Q_PROPERTY(vesk::meeting::MeetingLinkActions *links READ links WRITE setLinks NOTIFY linksChanged)
    Q_PROPERTY(vesk::meeting::ParticipantRowListModel *lobby READ lobby CONSTANT)
    Q_PROPERTY(vesk::meeting::ParticipantRowListModel *removed READ removed CONSTANT)
    Q_PROPERTY(vesk::meeting::ParticipantRowListModel *present READ present CONSTANT)
    Q_PROPERTY(vesk::meeting::ParticipantRowListModel *invited READ invited CONSTANT)
    Q_PROPERTY(bool lobbyShown READ lobbyShown NOTIFY shownChanged)
    Q_PROPERTY(bool admitAllShown READ admitAllShown NOTIFY shownChanged)
    Q_PROPERTY(bool denyShown READ denyShown NOTIFY shownChanged)
    Q_PROPERTY(bool removedShown READ removedShown NOTIFY shownChanged)
    Q_PROPERTY(bool invitedShown READ invitedShown NOTIFY shownChanged)
    Q_PROPERTY(bool ringAllShown READ ringAllShown NOTIFY shownChanged)
    Q_PROPERTY(bool copyLinkShown READ copyLinkShown NOTIFY shownChanged)
    Q_PROPERTY(bool revokeLinkShown READ revokeLinkShown NOTIFY shownChanged)
    Q_PROPERTY(bool addPeopleShown READ addPeopleShown NOTIFY shownChanged)
    Q_PROPERTY(bool attendanceShown READ attendanceShown NOTIFY shownChanged)
    Q_PROPERTY(bool inviteShown READ inviteShown NOTIFY shownChanged)
    Q_PROPERTY(QString lobbyHeader READ lobbyHeader NOTIFY shownChanged)
    Q_PROPERTY(QString removedHeader READ removedHeader NOTIFY shownChanged)
    Q_PROPERTY(QString presentHeader READ presentHeader NOTIFY shownChanged)
public:
    explicit ParticipantsPanel(QObject *parent = nullptr);
    ~ParticipantsPanel() override;

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    InMeetingScene *scene() const;
    void setScene(InMeetingScene *scene);
    MeetingLinkActions *links() const;
    void setLinks(MeetingLinkActions *links);

    ParticipantRowListModel *lobby() { return &m_lobby; }
    ParticipantRowListModel *removed() { return &m_removed; }
    ParticipantRowListModel *present() { return &m_present; }
    ParticipantRowListModel *invited() { return &m_invited; }

    bool lobbyShown() const { return m_shown.lobby; }
    bool admitAllShown() const { return m_shown.admitAll; }
    bool denyShown() const { return m_shown.deny; }
    bool removedShown() const { return m_shown.removed; }
    bool invitedShown() const { return m_shown.invited; }
    bool ringAllShown() const { return m_shown.ringAll; }
    bool copyLinkShown() const { return m_shown.copyLink; }
    bool revokeLinkShown() const { return m_shown.revokeLink; }
    bool addPeopleShown() const { return m_shown.addPeople; }
    bool attendanceShown() const { return m_shown.attendance; }
    bool inviteShown() const { return m_shown.invite; }
    QString lobbyHeader() const { return m_shown.lobbyHeader; }
    QString removedHeader() const { return m_shown.removedHeader; }
    QString presentHeader() const { return m_shown.presentHeader; }

    // The lobby and removal actions; a refusal puts the person back and tells why.
    Q_INVOKABLE void admit(const QString &userId);
    Q_INVOKABLE void deny(const QString &userId);
    Q_INVOKABLE void admitAll();
    Q_INVOKABLE void readmit(const QString &userId);

    // Rings the absent invitees (no ids: all of them) and tells how many were rung.
    Q_INVOKABLE void ring(const QStringList &userIds);

    // The participant menu of that person as it is now, entries in order, each
    // {action, label, icon}; empty for someone not present.
    Q_INVOKABLE QVariantList menuEntries(const QString &userId) const;
    // Runs an entry that `menuEntries` gave.
    Q_INVOKABLE void choose(const QString &action, const QString &userId);

    Q_INVOKABLE void copyLink();
    // After the member confirmed.
    Q_INVOKABLE void revokeLink();

    // The people the add-people dialog must not offer: the member, everyone present and
    // everyone invited.
    Q_INVOKABLE QStringList addPeopleExcludedIds() const;
    // The add-people dialog's choice: people (Person values, or {id, name} records) added one
    // after the other, then the typed addresses invited by e-mail; one notice at the end.
    Q_INVOKABLE void addPeople(const QVariantList &people, const QStringList &addresses);
    // Whom the demo's invite dialog offers: the application has no default people list, so
    // nobody, and the dialog says the member is alone.
    Q_INVOKABLE QVariantList inviteCandidates() const;
    // The invite dialog's choice: they join the demo meeting.
    Q_INVOKABLE void invitePeople(const QVariantList &people);

    // Which actions a meeting offers, and to whom (public for its tests).
    struct Shown {
        bool lobby = false;
        bool admitAll = false;
        bool deny = false;
        bool removed = false;
        bool invited = false;
        bool ringAll = false;
        bool ringOne = false;
        bool copyLink = false;
        bool revokeLink = false;
        bool addPeople = false;
        bool attendance = false;
        bool invite = false;
        QString lobbyHeader;
        QString removedHeader;
        QString presentHeader;
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    static Shown shownFor(const AppL10n &l10n, const MeetingState &state, bool serviceChat, bool serviceCalls);
    // The invitees who are not present, in invitation order; none in a demo meeting.
    static QList<Person> absentInvitees(const MeetingState &state);
    // The menu entries' actions for that participant, in order.
    static QStringList menuActions(const MeetingState &state, const MeetingParticipant &participant);

signals:
    void cubitChanged();
    void sceneChanged();
    void linksChanged();
    void shownChanged();
    void notice(const QString &text);

private:
    void rebuild();
    bool serviceChat() const;
    bool serviceCalls() const;
    // Awaits an outcome and tells its text: through `notice` while the panel lives, else on
    // the scene's banner.
    void tell(QCoro::Task<QString> text);
    void moderate(const QString &action, QCoro::Task<bool> result);

    QPointer<MeetingCubit> m_cubit;
    QPointer<InMeetingScene> m_scene;
    QPointer<MeetingLinkActions> m_links;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_languageConnection;
    ParticipantRowListModel m_lobby;
    ParticipantRowListModel m_removed;
    ParticipantRowListModel m_present;
    ParticipantRowListModel m_invited;
    Shown m_shown;
};

} // namespace vesk::meeting
