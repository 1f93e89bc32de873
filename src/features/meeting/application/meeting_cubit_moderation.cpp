// What a host does to the meeting, and the call's recording.
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/data/call_session_repository.h"
#include "meeting_cubit.h"

namespace vesk::meeting {

// The common path of the host's actions on a call: show the change, ask the service, take the
// change back if it refuses. Either change may be empty, and is then skipped. The arguments are
// held by reference across the wait, so a caller must keep them alive until the task ends, as the
// callers here do by awaiting it.
QCoro::Task<bool> MeetingCubit::moderer(const ServiceCall &call, const Change &appliquer, const Change &annuler)
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !m_callId)
        co_return false;
    if (appliquer)
        appliquer();
    const bool done = co_await call(*m_options.callSessions, *m_callId);
    // The undo touches the state, so it runs only if the holder is still there.
    if (guard.alive() && !done && annuler)
        annuler();
    co_return done;
}

// Empty means there is no tile for this person, which differs from a microphone that is off.
std::optional<bool> MeetingCubit::micOf(const QString &userId) const
{
    const MeetingParticipant *tile = state().participant(userId);
    return tile ? std::optional<bool>(tile->micOn) : std::nullopt;
}

// The tile shows the cut at once, and the service confirms or refuses it through moderer. Outside
// a live call the tile is all there is to change.
QCoro::Task<bool> MeetingCubit::muteParticipant(QString userId)
{
    if (!state().live) {
        majParticipant(userId, [](MeetingParticipant &p) { p.micOn = false; });
        co_return true;
    }
    // A refusal puts back what the tile showed before, not a microphone turned on.
    const std::optional<bool> before = micOf(userId);
    const ServiceCall request
        = [userId](CallSessionRepository &calls, QString call) { return calls.muteParticipant(call, userId); };
    const Change apply = [this, userId] { majParticipant(userId, [](MeetingParticipant &p) { p.micOn = false; }); };
    const Change undo = [this, userId, before] {
        // If there was no tile at the start, there is no earlier value to put back.
        if (before)
            majParticipant(userId, [before](MeetingParticipant &p) { p.micOn = *before; });
    };
    co_return co_await moderer(request, apply, undo);
}

// No change is shown in advance, as the tile follows what the participant then declares. The two
// empty changes make moderer send the request alone.
QCoro::Task<bool> MeetingCubit::unmuteParticipant(QString userId)
{
    if (!state().live)
        co_return true;
    const ServiceCall request
        = [userId](CallSessionRepository &calls, QString call) { return calls.unmuteParticipant(call, userId); };
    const Change none;
    co_return co_await moderer(request, none, none);
}

// Mutes those whose microphone is on, leaving out the member and the hosts, and returns how many
// the service accepted. With three targets and one refusal the result is 2.
QCoro::Task<int> MeetingCubit::couperToutLeMonde()
{
    const LifetimeGuard guard(this);
    if (!state().live)
        co_return 0;
    // The names are gathered before the first request, because the participants can change during
    // each wait and a loop over the live list would not survive that.
    QStringList targets;
    for (const MeetingParticipant &p : state().participants) {
        if (p.micOn && p.person.id != state().person.id && !state().hosts.contains(p.person.id))
            targets << p.person.id;
    }
    int muted = 0;
    for (const QString &user : std::as_const(targets)) {
        // Checked before each request, since muteParticipant reads the state and must not run on a
        // holder that has gone.
        if (!guard.alive())
            break;
        if (co_await muteParticipant(user))
            ++muted;
    }
    co_return muted;
}

// Nothing is shown in advance: the person joins the excluded once the service has agreed, so a
// refusal has nothing to undo.
QCoro::Task<bool> MeetingCubit::kickParticipant(QString userId)
{
    const LifetimeGuard guard(this);
    if (!state().live)
        co_return false;
    const ServiceCall request
        = [userId](CallSessionRepository &calls, QString call) { return calls.kickParticipant(call, userId); };
    const Change none;
    const bool done = co_await moderer(request, none, none);
    if (done && guard.alive())
        inscrireAuxExclus(userId);
    co_return done;
}

// A role shows here as presence in the set of hosts: CO_ORGANIZER adds the person, and any other
// role takes them out.
QCoro::Task<bool> MeetingCubit::setParticipantRole(QString userId, QString role)
{
    if (!state().live || !m_options.callSessions || !m_callId)
        co_return false;
    const QSet<QString> before = state().hosts;
    QSet<QString> after = before;
    if (role == QLatin1String("CO_ORGANIZER"))
        after.insert(userId);
    else
        after.remove(userId);
    // When the set would not change, the answer is yes and no request is sent.
    if (after == before)
        co_return true;
    const ServiceCall request = [userId, role](CallSessionRepository &calls, QString call) {
        return calls.setParticipantRole(call, userId, role);
    };
    const Change apply = [this, after] { update([&after](MeetingState &s) { s.hosts = after; }); };
    // A refusal puts the whole earlier set back, not just this one person.
    const Change undo = [this, before] { update([&before](MeetingState &s) { s.hosts = before; }); };
    co_return co_await moderer(request, apply, undo);
}

// Chooses the target from the tile: someone already in the spotlight gives an empty target, which
// clears it, and anyone else takes it. A person without a tile counts as not in the spotlight.
QCoro::Task<bool> MeetingCubit::toggleSpotlight(QString userId)
{
    const MeetingParticipant *tile = state().participant(userId);
    const bool spotlighted = tile && tile->spotlighted;
    const std::optional<QString> target = spotlighted ? std::nullopt : std::optional<QString>(userId);
    if (!state().live) {
        poserLaMiseEnAvant(target);
        co_return true;
    }
    // A refusal gives the spotlight back to whoever held it when this began.
    const std::optional<QString> before = state().spotlightUserId;
    const ServiceCall request
        = [target](CallSessionRepository &calls, QString call) { return calls.spotlightParticipant(call, target); };
    const Change apply = [this, target] { poserLaMiseEnAvant(target); };
    const Change undo = [this, before] { poserLaMiseEnAvant(before); };
    co_return co_await moderer(request, apply, undo);
}

// A pin is the member's own view choice: it changes the tile here and is not sent to the service.
void MeetingCubit::togglePin(const QString &userId)
{
    majParticipant(userId, [](MeetingParticipant &p) { p.pinned = !p.pinned; });
}

// The ban disappears from the list at once. The list is copied first so that a refusal puts it
// back with its order unchanged.
QCoro::Task<bool> MeetingCubit::leverLeBannissement(QString userId)
{
    const QList<Person> before = state().bans;
    const ServiceCall request
        = [userId](CallSessionRepository &calls, QString call) { return calls.liftBan(call, userId); };
    const Change apply = [this, userId] { bannissementLeve(userId); };
    const Change undo = [this, before] { update([&before](MeetingState &s) { s.bans = before; }); };
    co_return co_await moderer(request, apply, undo);
}

// Does for the waiting room what moderer does for the call, but through the chat repository and
// the channel, as the lobby belongs to the channel. The lobby is copied before the change, and a
// refusal restores that copy.
QCoro::Task<bool> MeetingCubit::salleDAttente(const LobbyCall &call, const StateChange &change)
{
    const LifetimeGuard guard(this);
    if (!m_options.chatRepository || !state().channelId || !state().live)
        co_return false;
    const QList<Person> before = state().lobby;
    update(change);
    const bool done = co_await call(*m_options.chatRepository, *state().channelId);
    if (guard.alive() && !done)
        update([&before](MeetingState &s) { s.lobby = before; });
    co_return done;
}

// Admits or refuses one person waiting. Both answers take the person off the list at once; they
// differ in the request sent.
QCoro::Task<bool> MeetingCubit::decider(QString userId, bool admit)
{
    // Someone no longer in the lobby, perhaps already decided on, gets no request and the answer
    // is false.
    if (!std::any_of(
            state().lobby.cbegin(), state().lobby.cend(), [&userId](const Person &p) { return p.id == userId; }))
        co_return false;
    const LobbyCall request = [userId, admit](RemoteChatRepository &chat, QString channel) {
        return admit ? chat.admitFromLobby(channel, userId) : chat.denyFromLobby(channel, userId);
    };
    const StateChange change
        = [userId](MeetingState &s) { s.lobby.removeIf([&userId](const Person &p) { return p.id == userId; }); };
    co_return co_await salleDAttente(request, change);
}

// Admits everyone waiting in one request. An empty lobby returns false without asking the service.
QCoro::Task<bool> MeetingCubit::admettreTous()
{
    if (state().lobby.isEmpty())
        co_return false;
    const LobbyCall request = [](RemoteChatRepository &chat, QString channel) -> QCoro::Task<bool> {
        const std::optional<int> admitted = co_await chat.admitAllFromLobby(channel);
        // Success is having an answer, not a count above zero: 0 admitted is still a yes, and an
        // empty result is the failure that brings the list back.
        co_return admitted.has_value();
    };
    const StateChange change = [](MeetingState &s) { s.lobby.clear(); };
    co_return co_await salleDAttente(request, change);
}

// Reduces the detailed result of ecrireLesDroits to yes or no; a caller who needs the reason for a
// failure uses that one.
QCoro::Task<bool> MeetingCubit::reglerLesDroits(AttendeeRights rights)
{
    const AttendeeRightsWrite written = co_await ecrireLesDroits(rights);
    co_return written == AttendeeRightsWrite::saved;
}

// The rights are not changed in advance: the state takes them once the service reports them saved.
// Without a live call, a repository or a channel, the result is refused.
QCoro::Task<AttendeeRightsWrite> MeetingCubit::ecrireLesDroits(AttendeeRights rights)
{
    const LifetimeGuard guard(this);
    if (!state().live || !m_options.chatRepository || !state().channelId)
        co_return AttendeeRightsWrite::refused;
    const AttendeeRightsWrite written
        = co_await m_options.chatRepository->writeAttendeeRights(*state().channelId, rights);
    if (written == AttendeeRightsWrite::saved && guard.alive())
        update([&rights](MeetingState &s) { s.attendeeRights = rights; });
    co_return written;
}

// The present value is read once and used by the request, the change and the undo, so the three
// agree even if the state moves during the wait. From unlocked, the service is asked for true and
// the undo returns to false.
QCoro::Task<bool> MeetingCubit::toggleLock()
{
    if (!state().live)
        co_return false;
    const bool before = state().locked;
    const ServiceCall request
        = [before](CallSessionRepository &calls, QString call) { return calls.setLocked(call, !before); };
    const Change apply = [this, before] { update([before](MeetingState &s) { s.locked = !before; }); };
    const Change undo = [this, before] { update([before](MeetingState &s) { s.locked = before; }); };
    co_return co_await moderer(request, apply, undo);
}

// In a live call the service must accept the end before the member leaves; a refusal keeps them in
// the meeting. Without a live call this simply leaves.
QCoro::Task<bool> MeetingCubit::endMeeting()
{
    const LifetimeGuard guard(this);
    if (state().live && m_options.callSessions && m_callId) {
        const bool ended = co_await m_options.callSessions->endCall(*m_callId);
        // With the holder gone there is nothing left to leave, so the service's answer is returned
        // as it is.
        if (!guard.alive())
            co_return ended;
        if (!ended)
            co_return false;
    }
    leave();
    co_return true;
}

// --- Recording -----------------------------------------------------------------------------------

QCoro::Task<RecordingOutcome> MeetingCubit::toggleRecording()
{
    const LifetimeGuard guard(this);
    if (!state().live) {
        const bool now = !state().recording;
        update([now](MeetingState &s) { s.recording = now; });
        co_return now ? RecordingOutcome::demarre : RecordingOutcome::arrete;
    }
    if (!m_options.callSessions || !m_callId)
        co_return RecordingOutcome::refus;
    const QString call = *m_callId;
    if (!m_recordingId) {
        // Read before the wait, since the flag is cleared on success and could no longer tell a
        // resumption from a first start.
        const bool wasPaused = state().recordingPaused;
        const RecordingStart start = co_await m_options.callSessions->startRecording(call);
        if (!guard.alive())
            co_return RecordingOutcome::refus;
        if (start.id) {
            m_recordingId = start.id;
            update([](MeetingState &s) {
                s.recording = true;
                s.recordingPaused = false;
            });
            co_return wasPaused ? RecordingOutcome::repris : RecordingOutcome::demarre;
        }
        if (start.dejaEnCours()) {
            // Someone else's recording counts as recording too, though its id is not known yet.
            update([](MeetingState &s) {
                s.recording = true;
                s.recordingPaused = false;
            });
            // Not awaited: it runs on by itself and finds the running recording's id in the list.
            // With that id held, a later toggle stops the recording instead of trying to start it.
            releverLEnregistrement(call);
            co_return RecordingOutcome::dejaEnCours;
        }
        co_return start.consentementRequis() ? RecordingOutcome::consentementRequis : RecordingOutcome::refus;
    }
    const bool stopped = co_await m_options.callSessions->stopRecording(call, *m_recordingId);
    if (!guard.alive() || !stopped)
        co_return RecordingOutcome::refus;
    // The id is dropped after a confirmed stop, so the next toggle starts. After a refusal it is
    // kept and the stop can be tried again.
    m_recordingId.reset();
    update([](MeetingState &s) {
        s.recording = false;
        s.recordingPaused = true;
    });
    co_return RecordingOutcome::enPause;
}

// Reads the call's recordings and derives the flags from them. A running one wins over a paused
// one: with one of each, recording is true and recordingPaused false; with a paused one alone, it
// is the reverse.
QCoro::Task<> MeetingCubit::releverLEnregistrement(QString callId)
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !guard.alive())
        co_return;
    const QList<CallRecording> recordings = co_await m_options.callSessions->listRecordings(callId);
    if (!guard.alive())
        co_return;
    const auto running
        = std::find_if(recordings.cbegin(), recordings.cend(), [](const CallRecording &r) { return r.enCours(); });
    const bool paused
        = std::any_of(recordings.cbegin(), recordings.cend(), [](const CallRecording &r) { return r.enPause(); });
    const bool isRunning = running != recordings.cend();
    update([&](MeetingState &s) {
        s.recordings = recordings;
        s.recording = isRunning;
        s.recordingPaused = !isRunning && paused;
    });
    // The iterator is still good here, as it points into this coroutine's own constant list, which
    // sharing with the state does not alter.
    if (isRunning)
        m_recordingId = running->id;
}

// Without a call there is nothing to list, and the recordings already shown stay.
QCoro::Task<> MeetingCubit::loadRecordings()
{
    if (m_callId)
        co_await releverLEnregistrement(*m_callId);
}

// Sends the request for consent and changes no state here. The answer is false too if the holder
// went away during the wait.
QCoro::Task<bool> MeetingCubit::demanderLeConsentement()
{
    const LifetimeGuard guard(this);
    if (!state().live || !m_options.callSessions || !m_callId)
        co_return false;
    const bool asked = co_await m_options.callSessions->requestRecordingConsent(*m_callId);
    co_return guard.alive() && asked;
}

// Consent is noted, and the request taken off the screen, after the service has accepted it. After
// a failure the request stays, so the member can answer again.
QCoro::Task<bool> MeetingCubit::consentToRecording()
{
    const LifetimeGuard guard(this);
    if (!state().live || !m_options.callSessions || !m_callId)
        co_return false;
    const bool given = co_await m_options.callSessions->consentToRecording(*m_callId);
    if (!given || !guard.alive())
        co_return false;
    update([](MeetingState &s) {
        s.recordingConsentGiven = true;
        s.consentRequested = false;
    });
    co_return true;
}

// Puts the request away without answering it: nothing is sent, and recordingConsentGiven keeps its
// value.
void MeetingCubit::dismissConsentRequest()
{
    if (state().consentRequested)
        update([](MeetingState &s) { s.consentRequested = false; });
}

// Shared by deleting, storing and sharing a recording. After a success the list is read again from
// the service, not edited here, so it shows the real result; after a failure it is left alone.
QCoro::Task<bool> MeetingCubit::gesteEnregistrement(const ServiceCall &action)
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !m_callId)
        co_return false;
    const bool done = co_await action(*m_options.callSessions, *m_callId);
    if (done && guard.alive())
        co_await loadRecordings();
    co_return done;
}

// The id is copied into the action, which gesteEnregistrement runs with the current call. The
// local action lives until the awaited task ends, as the reference it is passed by requires.
QCoro::Task<bool> MeetingCubit::deleteRecording(QString recordingId)
{
    const ServiceCall action = [recordingId](CallSessionRepository &calls, QString call) {
        return calls.deleteRecording(call, recordingId);
    };
    co_return co_await gesteEnregistrement(action);
}

QCoro::Task<bool> MeetingCubit::storeRecording(QString recordingId)
{
    const ServiceCall action
        = [recordingId](CallSessionRepository &calls, QString call) { return calls.storeRecording(call, recordingId); };
    co_return co_await gesteEnregistrement(action);
}

QCoro::Task<bool> MeetingCubit::shareRecording(QString recordingId)
{
    const ServiceCall action
        = [recordingId](CallSessionRepository &calls, QString call) { return calls.shareRecording(call, recordingId); };
    co_return co_await gesteEnregistrement(action);
}

} // namespace vesk::meeting
