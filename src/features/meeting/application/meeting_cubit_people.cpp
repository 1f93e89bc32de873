// Reactions, the member's hand, attendance, and inviting and ringing people.
#include "features/meeting/data/call_session_repository.h"
#include "meeting_cubit.h"

#include <cmath>

namespace vesk::meeting {

// Before the meeting is live the reaction stays on this screen. Once live it is shown first and
// then sent, without waiting for an answer; appliquerCycleDeVie skips the REACTION signal that
// comes back with the member as actor, so it is not drawn twice. Live without a repository or a
// call id, nothing is shown at all.
void MeetingCubit::react(const QString &emoji)
{
    if (isClosed())
        return;
    if (!state().live) {
        afficherReaction(emoji);
        return;
    }
    if (!m_options.callSessions || !m_callId)
        return;
    afficherReaction(emoji);
    m_options.callSessions->react(*m_callId, emoji);
}

void MeetingCubit::afficherReaction(const QString &emoji)
{
    if (isClosed())
        return;
    const qint64 id = m_reactionCounter++;
    // Spreads successive reactions across 0.2 up to, but not including, 0.8. Id 3 gives 0.51 + 0.2
    // = 0.71; id 4 gives 0.68, which wraps to 0.08 and lands at 0.28.
    const double x = std::fmod(double(id) * 0.17, 0.6) + 0.2;
    update([&](MeetingState &s) { s.reactions << MeetingReaction{id, emoji, x}; });
    // With neither m_ticking nor a live call no timer is created, so the reaction stays in the
    // state until dismissReaction is called for its id.
    if (!m_ticking && !state().live)
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(m_options.reactionLifetime);
    QObject::connect(timer, &QTimer::timeout, this, [this, id] { dismissReaction(id); });
    m_reactionTimers.insert(id, timer);
    timer->start();
}

void MeetingCubit::dismissReaction(qint64 id)
{
    // take() removes the entry as it reads it, so this serves both a timer that has fired and an
    // early dismissal, and a second call finds nothing. deleteLater is needed because the call may
    // come from that timer's own timeout signal.
    if (QTimer *timer = m_reactionTimers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
    const bool shown = std::any_of(
        state().reactions.cbegin(), state().reactions.cend(), [id](const MeetingReaction &r) { return r.id == id; });
    if (shown)
        update([id](MeetingState &s) { s.reactions.removeIf([id](const MeetingReaction &r) { return r.id == id; }); });
}

// Stops the countdowns only; reactions already in the state remain there.
void MeetingCubit::cancelReactionTimers()
{
    for (QTimer *timer : std::as_const(m_reactionTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_reactionTimers.clear();
}

QCoro::Task<> MeetingCubit::toggleHand()
{
    const LifetimeGuard guard(this);
    if (!guard.alive())
        co_return;
    if (!state().live) {
        update([](MeetingState &s) { s.handRaised = !s.handRaised; });
        co_return;
    }
    if (!m_options.callSessions || !m_callId)
        co_return;
    // In a live call the service's answer sets the hand, not a local flip. An empty answer leaves
    // the hand as it was.
    const std::optional<bool> raised = co_await m_options.callSessions->toggleRaiseHand(*m_callId);
    if (guard.alive() && raised)
        update([&raised](MeetingState &s) { s.handRaised = *raised; });
}

QCoro::Task<std::optional<QList<CallAttendanceEntry>>> MeetingCubit::attendanceReport()
{
    // No LifetimeGuard here, as nothing of the cubit is read once the wait is over.
    if (!m_options.callSessions || !m_callId)
        co_return std::nullopt;
    co_return co_await m_options.callSessions->attendanceReport(*m_callId);
}

QCoro::Task<std::optional<QString>> MeetingCubit::attendanceReportCsv()
{
    if (!m_options.callSessions || !m_callId)
        co_return std::nullopt;
    const std::optional<QString> csv = co_await m_options.callSessions->attendanceReportCsv(*m_callId);
    // A blank report counts as no report, so callers have a single empty case to handle.
    if (!csv || csv->trimmed().isEmpty())
        co_return std::nullopt;
    co_return csv;
}

// --- Notes ---------------------------------------------------------------------------------------

MeetingNotesStore &MeetingCubit::notesStore() const
{
    return m_options.notes ? *m_options.notes : MeetingNotesStore::instance();
}

QCoro::Task<> MeetingCubit::chargerLesNotes()
{
    const LifetimeGuard guard(this);
    const std::optional<QString> stored = co_await notesStore().read(state().target.meetingId);
    // m_notesEdited is tested after the read, so text typed while the store was answering wins
    // over the stored copy. A blank stored note changes nothing.
    if (!guard.alive() || !stored || stored->trimmed().isEmpty() || m_notesEdited)
        co_return;
    const QString text = *stored;
    update([&text](MeetingState &s) { s.notes = text; });
}

void MeetingCubit::setNotes(const QString &text)
{
    if (isClosed())
        return;
    // Must be set even when the text is cleared, otherwise a slow chargerLesNotes would bring the
    // old notes back.
    m_notesEdited = true;
    update([&text](MeetingState &s) { s.notes = text; });
    m_notesSave.start();
}

void MeetingCubit::ecrireLesNotes()
{
    // Cancels the pending save, since the current text is written right now.
    m_notesSave.stop();
    notesStore().write(state().target.meetingId, state().notes);
}

// --- Invitations ---------------------------------------------------------------------------------

void MeetingCubit::addParticipants(const QList<Person> &people)
{
    if (isClosed())
        return;
    // Ids to skip. In a live call the people already invited count too, because that is where
    // newcomers are placed below.
    QSet<QString> known;
    if (state().live) {
        known.insert(state().person.id);
        for (const Person &p : state().invited)
            known.insert(p.id);
    }
    for (const MeetingParticipant &p : state().participants)
        known.insert(p.person.id);
    QList<Person> added;
    for (const Person &person : people) {
        if (person.isMe || known.contains(person.id))
            continue;
        // Adding the id at once also removes duplicates within the request: with B already
        // present, A, A, B yields only A.
        known.insert(person.id);
        added << person;
    }
    if (added.isEmpty())
        return;
    const bool live = state().live;
    update([&](MeetingState &s) {
        for (const Person &person : std::as_const(added)) {
            // In a live call a person is merely expected, and accueillir makes the tile when they
            // come in. Before that, the tile is created straight away with its microphone on.
            if (live) {
                s.invited << person;
                continue;
            }
            MeetingParticipant tile;
            tile.person = person;
            tile.micOn = true;
            s.participants << tile;
        }
    });
}

bool MeetingCubit::expected(const QString &userId) const
{
    return state().hasParticipant(userId)
        || std::any_of(
            state().invited.cbegin(), state().invited.cend(), [&userId](const Person &p) { return p.id == userId; });
}

// Shows the person as invited before the service has answered, and takes that back on a fault. An
// empty result means success.
QCoro::Task<std::optional<MeetingInviteFault>> MeetingCubit::ajouterALaReunion(Person person)
{
    const LifetimeGuard guard(this);
    if (!m_options.invites || !state().channelId || !guard.alive())
        co_return MeetingInviteFault::unavailable;
    const bool already = expected(person.id);
    if (!already)
        update([&person](MeetingState &s) { s.invited << person; });
    const std::optional<MeetingInviteFault> fault
        = co_await m_options.invites->addMember(*state().channelId, person.id);
    // Only an entry added by this call is undone. Someone who was already invited or present stays
    // listed even if the service refuses.
    if (fault && !already && guard.alive()) {
        const QString id = person.id;
        update([&id](MeetingState &s) { s.invited.removeIf([&id](const Person &p) { return p.id == id; }); });
    }
    co_return fault;
}

QCoro::Task<MeetingInviteRepository::EmailOutcome> MeetingCubit::inviterParCourriel(QStringList addresses)
{
    if (!m_options.invites || !state().channelId)
        co_return MeetingInviteRepository::EmailOutcome{std::nullopt, MeetingInviteFault::unavailable};
    co_return co_await m_options.invites->inviteByEmail(*state().channelId, addresses);
}

QCoro::Task<std::optional<qint64>> MeetingCubit::faireSonner(QStringList userIds)
{
    // Ringing needs a live call with an id; otherwise the caller gets nullopt and the service is
    // not contacted.
    if (!state().live || !m_options.callSessions || !m_callId)
        co_return std::nullopt;
    co_return co_await m_options.callSessions->ring(*m_callId, userIds);
}

} // namespace vesk::meeting
