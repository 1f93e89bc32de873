/*
 * Turns the meeting's state into four lists of rows plus a set of flags and headers, and sends
 * what the member picks back to the meeting. A new cubit, a change of its state or a change of
 * language leads to rebuild(), which works everything out again from the current state. Actions
 * that wait for an answer go the other way: the cubit or the links give a task, a helper coroutine
 * turns its result into a text, and tell() shows that text unless it is empty. The helpers hold
 * the panel, scene, cubit and links as QPointer, since these can go away during the wait.
 */
#include "participants_panel.h"

#include "design/people/person_display.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/presentation/in_meeting_scene.h"
#include "features/meeting/presentation/meeting_link_actions.h"
#include "features/meeting/presentation/meeting_wording.h"
#include "features/meeting/presentation/participants_panel_texts.h"
#include "l10n/locale_choice.h"

#include <QSet>
#include <QVariantMap>

namespace vesk::meeting {

namespace {

// A person of a dialog's answer: a Person value, or a record with its fields.
Person personFromChoice(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Person>())
        return value.value<Person>();
    // A value that is not a map converts to an empty one, so the person then comes out with empty
    // fields instead of failing.
    const QVariantMap fields = value.toMap();
    Person person;
    person.id = fields.value(QStringLiteral("id")).toString();
    person.name = fields.value(QStringLiteral("name")).toString();
    person.email = fields.value(QStringLiteral("email")).toString();
    person.avatarUrl = fields.value(QStringLiteral("avatarUrl")).toString();
    return person;
}

QList<Person> peopleFromChoice(const QVariantList &values)
{
    QList<Person> people;
    for (const QVariant &value : values)
        people << personFromChoice(value);
    return people;
}

ParticipantRow rowOf(const QString &key, const Person &person, const QString &label)
{
    ParticipantRow row;
    row.key = key;
    row.person = person;
    row.label = label;
    return row;
}

ParticipantRow presentRowOf(const AppL10n &l10n, const MeetingParticipant &participant, const QString &label)
{
    // The key stays the participant's own id, while the person kept in the row is the copy
    // prepared for display.
    ParticipantRow row = rowOf(participant.person.id, personForDisplay(l10n, participant.person), label);
    row.micOn = participant.micOn;
    row.cameraOn = participant.cameraOn;
    return row;
}

QVariantMap menuEntry(const AppL10n &l10n, const QString &action)
{
    struct Look {
        const char *action;
        const char *english;
        const char *french;
        int icon;
    };
    // The action words are the link between three places: menuActions offers them, this table
    // gives them a text and an icon, and choose() carries them out. A new action has to be added
    // to all three.
    static const Look looks[] = {
        {"pin", "Pin", "Épingler", 0xF601},
        {"unpin", "Unpin", "Désépingler", 0xF603},
        {"spotlight", "Spotlight", "Mettre en avant", 0xF47C},
        {"unspotlight", "Remove spotlight", "Ne plus mettre en avant", 0xF47C},
        {"mute", "Mute", "Couper le micro", 0xE7FE},
        {"unmute", "Unmute", "Activer le micro", 0xE7F9},
        {"makeParticipant", "Make participant", "Faire participant", 0xF5BD},
        {"makeCoOrganizer", "Make co-organizer", "Faire co-organisateur", 0xEF0C},
        {"makePresenter", "Make presenter", "Faire présentateur", 0xE9C7},
        {"remove", "Remove from meeting", "Retirer de la réunion", 0xE92D},
    };
    for (const Look &look : looks) {
        if (action == QLatin1String(look.action))
            return {{QStringLiteral("action"), action},
                {QStringLiteral("label"), pick(l10n, look.english, look.french)}, {QStringLiteral("icon"), look.icon}};
    }
    // A word missing from the table gives an empty map, which menuEntries would still append as an
    // entry.
    return {};
}

// Awaits a moderation answer: the failure text when the service did not take it.
QCoro::Task<QString> moderationOutcome(QCoro::Task<bool> result, QString failure)
{
    const bool done = co_await std::move(result);
    // An empty text means success here, because tellWhenAnswered shows nothing for it.
    co_return done ? QString() : failure;
}

QCoro::Task<QString> ringOutcome(QCoro::Task<std::optional<qint64>> rung, const AppL10n *l10n)
{
    // The texts are made after the wait, so the object behind l10n has to outlive the answer.
    const std::optional<qint64> count = co_await std::move(rung);
    co_return ringNotice(*l10n, count);
}

QCoro::Task<QString> copyOutcome(QPointer<MeetingLinkActions> links, QString channelId, const AppL10n *l10n)
{
    // Stays as it is when the links object is unset or gone, so the member still gets a notice.
    MeetingLinkCopy outcome = MeetingLinkCopy::unavailable;
    if (links) {
        QCoro::Task<MeetingLinkCopy> copying = links->copyMeetingLink(channelId);
        outcome = co_await std::move(copying);
    }
    co_return linkCopyNotice(*l10n, outcome);
}

QCoro::Task<QString> revokeOutcome(QPointer<MeetingLinkActions> links, QString channelId, const AppL10n *l10n)
{
    MeetingLinkRevoke outcome = MeetingLinkRevoke::unavailable;
    if (links) {
        QCoro::Task<MeetingLinkRevoke> revoking = links->revokeMeetingLink(channelId);
        outcome = co_await std::move(revoking);
    }
    co_return linkRevokeNotice(*l10n, outcome);
}

// Adds the chosen people one after the other, then invites the addresses, and sums it up.
QCoro::Task<QString> addOutcome(
    QPointer<MeetingCubit> cubit, QList<Person> people, QStringList addresses, const AppL10n *l10n)
{
    int added = 0;
    std::optional<MeetingInviteFault> firstFault;
    for (const Person &person : std::as_const(people)) {
        // Checked again before each person, since the cubit may have gone during the previous
        // wait; the run then ends without a notice.
        if (!cubit)
            co_return QString();
        QCoro::Task<std::optional<MeetingInviteFault>> adding = cubit->ajouterALaReunion(person);
        const std::optional<MeetingInviteFault> fault = co_await std::move(adding);
        // A fault does not stop the loop, and only the first is kept for the notice. With three
        // people of whom the second fails, added is 2 and firstFault is the second one's.
        if (!fault)
            ++added;
        else if (!firstFault)
            firstFault = fault;
    }
    qint64 sent = 0;
    if (!addresses.isEmpty() && cubit) {
        QCoro::Task<MeetingInviteRepository::EmailOutcome> inviting = cubit->inviterParCourriel(addresses);
        const MeetingInviteRepository::EmailOutcome outcome = co_await std::move(inviting);
        if (outcome.second) {
            // A fault from adding people takes precedence over one from the addresses; either way
            // sent stays 0 when the invitation fails.
            if (!firstFault)
                firstFault = outcome.second;
        } else if (outcome.first) {
            sent = outcome.first->imported;
        }
    }
    co_return addPeopleNotice(*l10n, added, sent, firstFault);
}

QCoro::Task<> tellWhenAnswered(
    QPointer<ParticipantsPanel> panel, QPointer<InMeetingScene> scene, QCoro::Task<QString> answer)
{
    const QString text = co_await std::move(answer);
    if (text.isEmpty())
        co_return;
    // The panel may have been closed before the answer came; the scene then shows the notice in
    // its place, and with neither left the text is dropped.
    if (panel)
        emit panel->notice(text);
    else if (scene)
        scene->showNotice(text);
}

} // namespace

ParticipantsPanel::ParticipantsPanel(QObject *parent)
    : QObject(parent), m_lobby(this), m_removed(this), m_present(this), m_invited(this)
{
    // Rows and headers hold finished texts, not keys, so a change of language has to build them
    // anew.
    m_languageConnection
        = connect(&LocaleChoice::instance(), &LocaleChoice::changed, this, &ParticipantsPanel::rebuild);
}

ParticipantsPanel::~ParticipantsPanel() = default;

MeetingCubit *ParticipantsPanel::cubit() const
{
    return m_cubit;
}

void ParticipantsPanel::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    // Without this the former cubit's changes would go on triggering rebuilds.
    disconnect(m_stateConnection);
    m_cubit = cubit;
    if (cubit)
        m_stateConnection = connect(cubit, &MeetingCubit::stateChanged, this, &ParticipantsPanel::rebuild);
    // Done before cubitChanged is emitted, so whoever reacts to that signal finds the rows of the
    // new cubit, or empty lists when it is null.
    rebuild();
    emit cubitChanged();
}

InMeetingScene *ParticipantsPanel::scene() const
{
    return m_scene;
}

void ParticipantsPanel::setScene(InMeetingScene *scene)
{
    if (m_scene == scene)
        return;
    m_scene = scene;
    emit sceneChanged();
}

MeetingLinkActions *ParticipantsPanel::links() const
{
    return m_links;
}

void ParticipantsPanel::setLinks(MeetingLinkActions *links)
{
    if (m_links == links)
        return;
    m_links = links;
    emit linksChanged();
}

bool ParticipantsPanel::serviceChat() const
{
    return m_cubit && m_cubit->chatRepository() != nullptr;
}

bool ParticipantsPanel::serviceCalls() const
{
    // The kind of repository decides: the cast gives null for any other implementation, and also
    // when there is no repository.
    return m_cubit && dynamic_cast<RemoteCallSessionRepository *>(m_cubit->callSessions()) != nullptr;
}

QList<Person> ParticipantsPanel::absentInvitees(const MeetingState &state)
{
    if (!state.live)
        return {};
    // Ids are gathered first so each invitee is checked by one set lookup. With A and B invited
    // and B present, only A is returned.
    QSet<QString> present;
    for (const MeetingParticipant &participant : state.participants)
        present.insert(participant.person.id);
    QList<Person> absent;
    for (const Person &person : state.invited) {
        if (!present.contains(person.id))
            absent << person;
    }
    return absent;
}

ParticipantsPanel::Shown ParticipantsPanel::shownFor(
    const AppL10n &l10n, const MeetingState &state, bool serviceChat, bool serviceCalls)
{
    Shown shown;
    const bool moderating = state.live && state.moderator;
    const bool channel = state.live && state.channelId.has_value();
    shown.lobby = moderating && !state.lobby.isEmpty();
    // Offered from two people waiting; a single one is admitted from the row.
    shown.admitAll = shown.lobby && state.lobby.size() >= 2 && serviceChat;
    shown.deny = serviceChat;
    shown.removed = moderating && !state.bans.isEmpty();
    shown.invited = !absentInvitees(state).isEmpty();
    shown.ringOne = state.live && serviceCalls;
    shown.ringAll = shown.invited && shown.ringOne;
    shown.copyLink = channel;
    shown.revokeLink = channel && state.moderator;
    shown.addPeople = channel;
    shown.attendance = moderating;
    shown.invite = !state.live;
    shown.lobbyHeader = meeting::lobbyHeader(l10n, int(state.lobby.size()));
    shown.removedHeader = meeting::removedHeader(l10n, int(state.bans.size()));
    shown.presentHeader = meeting::presentHeader(l10n, state.participantCount());
    return shown;
}

// The words follow the present state, so each pair offers only the one that changes something. A
// live meeting gives a member who does not moderate the pin entry alone, while one that is not
// live adds spotlight and microphone for everybody. For a moderator in a live meeting, an unpinned
// participant with the microphone on who is not among the hosts gets pin, spotlight, mute,
// makeCoOrganizer, makePresenter and remove.
QStringList ParticipantsPanel::menuActions(const MeetingState &state, const MeetingParticipant &participant)
{
    QStringList actions{participant.pinned ? QStringLiteral("unpin") : QStringLiteral("pin")};
    if (!state.live || state.moderator) {
        actions << (participant.spotlighted ? QStringLiteral("unspotlight") : QStringLiteral("spotlight"));
        actions << (participant.micOn ? QStringLiteral("mute") : QStringLiteral("unmute"));
    }
    if (state.live && state.moderator) {
        if (state.hosts.contains(participant.person.id))
            actions << QStringLiteral("makeParticipant");
        else
            actions << QStringLiteral("makeCoOrganizer") << QStringLiteral("makePresenter");
        actions << QStringLiteral("remove");
    }
    return actions;
}

// Works from the whole state each time and hands every list to its model, even an empty one, so a
// section that no longer applies loses its rows. Without a cubit a default state and default flags
// stand in.
void ParticipantsPanel::rebuild()
{
    const AppL10n &l10n = LocaleChoice::instance().l10n();
    const MeetingState state = m_cubit ? m_cubit->state() : MeetingState();
    const Shown shown = m_cubit ? shownFor(l10n, state, serviceChat(), serviceCalls()) : Shown();

    QList<ParticipantRow> lobbyRows;
    if (shown.lobby) {
        for (const Person &person : state.lobby)
            lobbyRows << rowOf(person.id, personForDisplay(l10n, person), personNameWithGuest(l10n, person));
    }
    QList<ParticipantRow> removedRows;
    if (shown.removed) {
        for (const Person &person : state.bans) {
            // Name and id only: no photo, no presence.
            removedRows << rowOf(
                person.id, Person{person.id, person.name}, person.name.isEmpty() ? person.id : person.name);
        }
    }
    QList<ParticipantRow> presentRows;
    if (m_cubit) {
        const MeetingParticipant me = state.me();
        ParticipantRow own = presentRowOf(l10n, me,
            personNameWithGuest(l10n, me.person) + QStringLiteral(" (") + pick(l10n, "You", "Vous") + QLatin1Char(')'));
        // Marks the member's own row, which comes first and keeps hasMenu false; the others get a
        // menu below.
        own.own = true;
        presentRows << own;
        for (const MeetingParticipant &participant : state.participants) {
            ParticipantRow row = presentRowOf(l10n, participant, personNameWithGuest(l10n, participant.person));
            row.hasMenu = true;
            presentRows << row;
        }
    }
    QList<ParticipantRow> invitedRows;
    const QList<Person> absent = absentInvitees(state);
    for (qsizetype i = 0; i < absent.size(); ++i) {
        const Person &person = absent.at(i);
        ParticipantRow row = rowOf(person.id.isEmpty() ? QStringLiteral("invitee#%1").arg(i) : person.id,
            personForDisplay(l10n, person), personNameWithGuest(l10n, person));
        row.invited = true;
        // Ringing goes by user id, so a row without one cannot be rung.
        row.ringable = shown.ringOne && !person.id.isEmpty();
        invitedRows << row;
    }

    m_lobby.apply(lobbyRows);
    m_removed.apply(removedRows);
    m_present.apply(presentRows);
    m_invited.apply(invitedRows);
    // The lists are already updated by now; the signal is kept for a real difference in flags or
    // headers, which spares bindings a refresh at each state change.
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void ParticipantsPanel::tell(QCoro::Task<QString> text)
{
    // The returned task is dropped on purpose: a QCoro coroutine runs on without its Task object.
    // The scene is the one set at this moment, so a later setScene does not redirect the notice.
    tellWhenAnswered(this, m_scene, std::move(text));
}

void ParticipantsPanel::moderate(const QString &action, QCoro::Task<bool> result)
{
    // The failure text is made now, in the language of the request, and used only if the answer is
    // false.
    tell(moderationOutcome(std::move(result), moderationFailureText(LocaleChoice::instance().l10n(), action)));
}

void ParticipantsPanel::admit(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("admit"), m_cubit->admettre(userId));
}

void ParticipantsPanel::deny(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("deny"), m_cubit->refuser(userId));
}

void ParticipantsPanel::admitAll()
{
    if (m_cubit)
        moderate(QStringLiteral("admitAll"), m_cubit->admettreTous());
}

void ParticipantsPanel::readmit(const QString &userId)
{
    if (m_cubit)
        moderate(QStringLiteral("readmit"), m_cubit->leverLeBannissement(userId));
}

void ParticipantsPanel::ring(const QStringList &userIds)
{
    if (m_cubit)
        tell(ringOutcome(m_cubit->faireSonner(userIds), &LocaleChoice::instance().l10n()));
}

// Computed when asked, from the state of that moment; the list is empty when there is no cubit or
// the person is no longer in the meeting.
QVariantList ParticipantsPanel::menuEntries(const QString &userId) const
{
    if (!m_cubit)
        return {};
    const MeetingState &state = m_cubit->state();
    const MeetingParticipant *participant = state.participant(userId);
    if (!participant)
        return {};
    const AppL10n &l10n = LocaleChoice::instance().l10n();
    QVariantList entries;
    for (const QString &action : menuActions(state, *participant))
        entries << menuEntry(l10n, action);
    return entries;
}

// Carries out a word from menuActions. Both words of the pin pair call the same toggle, as do both
// of the spotlight pair, where the word only selects the failure text. Pinning gives no answer to
// wait for and so bypasses moderate(). An unknown word does nothing.
void ParticipantsPanel::choose(const QString &action, const QString &userId)
{
    if (!m_cubit || userId.isEmpty())
        return;
    MeetingCubit &cubit = *m_cubit;
    if (action == QLatin1String("pin") || action == QLatin1String("unpin"))
        cubit.togglePin(userId);
    else if (action == QLatin1String("spotlight") || action == QLatin1String("unspotlight"))
        moderate(action, cubit.toggleSpotlight(userId));
    else if (action == QLatin1String("mute"))
        moderate(action, cubit.muteParticipant(userId));
    else if (action == QLatin1String("unmute"))
        moderate(action, cubit.unmuteParticipant(userId));
    else if (action == QLatin1String("makeParticipant"))
        moderate(action, cubit.setParticipantRole(userId, QStringLiteral("PARTICIPANT")));
    else if (action == QLatin1String("makeCoOrganizer"))
        moderate(action, cubit.setParticipantRole(userId, QStringLiteral("CO_ORGANIZER")));
    else if (action == QLatin1String("makePresenter"))
        moderate(action, cubit.setParticipantRole(userId, QStringLiteral("PRESENTER")));
    else if (action == QLatin1String("remove"))
        moderate(action, cubit.kickParticipant(userId));
}

void ParticipantsPanel::copyLink()
{
    // The channel id is read now, so the copy concerns the channel shown at the click even if the
    // state changes while waiting.
    if (m_cubit)
        tell(copyOutcome(m_links, m_cubit->state().channelIdText(), &LocaleChoice::instance().l10n()));
}

void ParticipantsPanel::revokeLink()
{
    if (m_cubit)
        tell(revokeOutcome(m_links, m_cubit->state().channelIdText(), &LocaleChoice::instance().l10n()));
}

// Ids the people picker should leave out: the member, the state's person, those present and those
// invited.
QStringList ParticipantsPanel::addPeopleExcludedIds() const
{
    if (!m_cubit)
        return {};
    const MeetingState &state = m_cubit->state();
    QStringList ids{state.me().person.id};
    if (!ids.contains(state.person.id))
        ids << state.person.id;
    for (const MeetingParticipant &participant : state.participants)
        ids << participant.person.id;
    for (const Person &person : state.invited)
        ids << person.id;
    // Invitees may have no id, and someone can be both invited and present, hence the two
    // clean-ups.
    ids.removeAll(QString());
    ids.removeDuplicates();
    return ids;
}

void ParticipantsPanel::addPeople(const QVariantList &people, const QStringList &addresses)
{
    // With nothing chosen there is no request, and so no notice summing up zero additions.
    if (!m_cubit || (people.isEmpty() && addresses.isEmpty()))
        return;
    tell(addOutcome(m_cubit, peopleFromChoice(people), addresses, &LocaleChoice::instance().l10n()));
}

QVariantList ParticipantsPanel::inviteCandidates() const
{
    return {};
}

void ParticipantsPanel::invitePeople(const QVariantList &people)
{
    // Unlike addPeople, this hands the whole list over in one call and shows no notice.
    if (m_cubit && !people.isEmpty())
        m_cubit->addParticipants(peopleFromChoice(people));
}

} // namespace vesk::meeting
