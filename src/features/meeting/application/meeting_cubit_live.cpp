// The live call: media streams, speakers, declared media states, renewal, the end of the call.
#include "core/api/json_read.h"
#include "core/realtime/vesk_event_stream.h"
#include "features/meeting/data/call_session_repository.h"
#include "meeting_cubit.h"

#include <limits>

namespace vesk::meeting {

// Connects the media's signals to this holder once: a list that already holds connections means
// they are in place, and connecting again would run each handler twice per signal.
void MeetingCubit::abonnerAuxFlux()
{
    MeetingMedia *media = m_options.media;
    if (!media || !m_mediaConnections.isEmpty())
        return;
    m_mediaConnections << QObject::connect(media, &MeetingMedia::coupures, this, [this] { connexionDegradee(); })
                       << QObject::connect(media, &MeetingMedia::orateurs, this,
                              [this](const QString &display, bool speaking) {
                                  // A speaker is reported against a call, so without a call id
                                  // there is nothing to attach it to.
                                  if (!m_callId)
                                      return;
                                  appliquerOrateur(ActiveSpeaker{*m_callId, userOfDisplay(display), speaking});
                              })
                       << QObject::connect(
                              media, &MeetingMedia::partageInterrompu, this, &MeetingCubit::partageInterrompu)
                       << QObject::connect(media, &MeetingMedia::remotes, this, &MeetingCubit::surFluxDistant)
                       << QObject::connect(media, &MeetingMedia::departs, this, &MeetingCubit::surDepart)
                       << QObject::connect(media, &MeetingMedia::mediaFault, this, &MeetingCubit::surDefautMedia);
}

// A fault is kept in the state while the meeting is connected, not during the steps before or
// after.
void MeetingCubit::surDefautMedia(MediaFault fault)
{
    // Only the call this holder follows; another meeting's media is not ours to report.
    if (isClosed() || !m_callId || state().connection != MeetingConnection::connected)
        return;
    update([fault](MeetingState &s) { s.mediaFault = fault; });
}

QString MeetingCubit::userOfDisplay(const QString &display) const
{
    return display;
}

// Builds the whole list again from the two stream maps, cameras first and then screens. A person
// who shares while on camera gets two rows with the same user id, told apart by the screen flag.
void MeetingCubit::rendreLesFlux()
{
    QList<FeedRow> rows;
    for (auto it = m_remoteStreams.cbegin(); it != m_remoteStreams.cend(); ++it)
        rows << FeedRow{it.key(), false, it.value().data()};
    for (auto it = m_remoteScreens.cbegin(); it != m_remoteScreens.cend(); ++it)
        rows << FeedRow{it.key(), true, it.value().data()};
    m_feedModel.apply(rows);
}

// Files a newly arrived stream under its owner, in the screen map or the camera map, then redraws
// the feeds. surDepart undoes this when the feed leaves.
void MeetingCubit::surFluxDistant(const RemoteMedia &media)
{
    const QString user = userOfDisplay(media.display);
    // The member's own feeds never make a tile or a stream of their own.
    if (user.isEmpty() || user == state().person.id || isClosed())
        return;
    // Owner and kind are kept by feed number because a departure brings nothing but that number.
    m_feedOwners.insert(media.feed, user);
    m_feedKinds.insert(media.feed, media.isScreen);
    if (media.isScreen) {
        m_remoteScreens.insert(user, media.stream);
        // The person may already be listed as sharing through a declared media state, so the
        // screens are redrawn here just for a new name.
        if (!m_screenSharers.contains(user)) {
            m_screenSharers.insert(user);
            rendreLesEcrans();
        }
    } else {
        m_remoteStreams.insert(user, media.stream);
    }
    rendreLesFlux();
    accueillir(user);
}

// One person can hold several feeds. Say camera 7 and screen 9: when 9 leaves, the screen goes but
// the person stays, as 7 remains. When 7 leaves too, nothing is left and the person moves from the
// participants to the invited.
void MeetingCubit::surDepart(qint64 feed)
{
    if (!m_feedOwners.contains(feed))
        return;
    // Both entries are taken out before the search below, otherwise the leaving feed would count
    // as one still present. A feed never filed, such as the member's own, has already returned
    // above.
    const QString owner = m_feedOwners.take(feed);
    const bool screen = m_feedKinds.take(feed);
    bool sameKindLeft = false;
    bool anyLeft = false;
    for (auto it = m_feedOwners.cbegin(); it != m_feedOwners.cend(); ++it) {
        if (it.value() != owner)
            continue;
        anyLeft = true;
        sameKindLeft = sameKindLeft || m_feedKinds.value(it.key()) == screen;
    }
    // A second feed of the same kind keeps the stream in place: if a new camera feed arrived
    // before the old one left, the map already holds the new stream.
    if (!sameKindLeft) {
        (screen ? m_remoteScreens : m_remoteStreams).remove(owner);
        rendreLesFlux();
        if (screen && m_screenSharers.remove(owner))
            rendreLesEcrans();
    }
    if (anyLeft || !state().live || isClosed())
        return;
    update([&owner](MeetingState &s) {
        QList<MeetingParticipant> kept;
        QList<Person> gone;
        for (const MeetingParticipant &p : std::as_const(s.participants)) {
            if (p.person.id == owner)
                gone << p.person;
            else
                kept << p;
        }
        // Without a tile for this person there is no one to move, and the invited list stays as it
        // is.
        if (gone.isEmpty())
            return;
        s.participants = kept;
        // Taken out before being added back, so someone who was already on the invited list does
        // not appear there twice.
        s.invited.removeIf([&owner](const Person &p) { return p.id == owner; });
        s.invited << gone;
    });
}

// Applies a speaker signal from the media or from the event stream; both lead here. Signals for a
// call other than the current one are dropped.
void MeetingCubit::appliquerOrateur(const ActiveSpeaker &speaker)
{
    if (isClosed() || !m_callId || speaker.callId != *m_callId)
        return;
    if (speaker.active) {
        if (state().activeSpeakerId != speaker.actorUserId)
            update([&speaker](MeetingState &s) { s.activeSpeakerId = speaker.actorUserId; });
    } else if (state().activeSpeakerId == speaker.actorUserId) {
        // Silence clears the mark if it belongs to the person who fell silent. When B starts
        // before A's end arrives, A's end leaves B marked.
        update([](MeetingState &s) { s.activeSpeakerId.reset(); });
    }
}

// Takes in what a participant declared about their media: remembers it, keeps the list of sharers
// in step, then changes the tile if there is one.
void MeetingCubit::appliquerEtatMedia(const CallMediaState &mediaState)
{
    if (isClosed() || !m_callId || mediaState.callId != *m_callId)
        return;
    // Declarations say muted or off, tiles say on. A flag that was not sent stays empty and is not
    // read as false.
    const auto negate = [](std::optional<bool> flag) { return flag ? std::optional<bool>(!*flag) : std::nullopt; };
    retenirEtat(mediaState.userId, mediaState.handRaised, negate(mediaState.audioMuted), negate(mediaState.videoOff));
    if (mediaState.userId != state().person.id && mediaState.screenSharing) {
        if (*mediaState.screenSharing)
            m_screenSharers.insert(mediaState.userId);
        else
            m_screenSharers.remove(mediaState.userId);
    }
    // The overload gives a list back when something really changed, so a repeated declaration
    // causes no update.
    if (const auto next = appliquerEtatMedia(state().participants, mediaState, state().person.id))
        update([&next](MeetingState &s) { s.participants = *next; });
}

// Works on a copy and touches no holder state. Returns nothing for the member's own declaration,
// for an unknown user, and when the result equals the present tile. Flags absent from the
// declaration keep their value: with audioMuted true alone, micOn becomes false and the camera is
// untouched.
std::optional<QList<MeetingParticipant>> MeetingCubit::appliquerEtatMedia(
    const QList<MeetingParticipant> &participants, const CallMediaState &state, const QString &ownUserId)
{
    if (state.userId == ownUserId)
        return std::nullopt;
    for (qsizetype i = 0; i < participants.size(); ++i) {
        const MeetingParticipant &before = participants.at(i);
        if (before.person.id != state.userId)
            continue;
        MeetingParticipant after = before;
        if (state.audioMuted)
            after.micOn = !*state.audioMuted;
        if (state.videoOff)
            after.cameraOn = !*state.videoOff;
        if (state.handRaised)
            after.handRaised = *state.handRaised;
        if (state.screenSharing)
            after.screenSharing = *state.screenSharing;
        if (after == before)
            return std::nullopt;
        QList<MeetingParticipant> next = participants;
        next[i] = after;
        return next;
    }
    return std::nullopt;
}

// Opens the event link, then follows the call on it. Safe to repeat for another call, because the
// handlers of the former one are removed first; left in place, they would handle each signal
// twice.
void MeetingCubit::suivreLEtatMedia(const QString &channelId, const QString &callId)
{
    VeskEventStream *publisher = m_options.mediaPublisher;
    if (!publisher)
        return;
    publisher->connect();
    for (const QMetaObject::Connection &c : std::as_const(m_publisherConnections))
        QObject::disconnect(c);
    m_publisherConnections.clear();
    publisher->suivreAppel(channelId, callId);
    m_publisherFollowed = true;
    m_publisherConnections << QObject::connect(publisher, &VeskEventStream::etatsMedia, this,
        [this](const CallMediaState &s) {
            appliquerEtatMedia(s);
        }) << QObject::connect(publisher, &VeskEventStream::orateurs, this, &MeetingCubit::appliquerOrateur)
                           << QObject::connect(
                                  publisher, &VeskEventStream::cycleDeVie, this, &MeetingCubit::appliquerCycleDeVie);
    // The link's return resynchronises through the in-meeting scene, once per return: each
    // attempt to reconnect ("reprises") would do it again, before the link is even back.
}

// Listens for the end of this one call. The former listener is cut first, and the call id is
// copied into the handler, so it still compares with the right call later on.
void MeetingCubit::suivreLaFinDeLAppel(const QString &callId)
{
    if (!m_options.events)
        return;
    QObject::disconnect(m_endConnection);
    m_endConnection
        = QObject::connect(m_options.events, &VeskEventStream::events, this, [this, callId](const VeskEvent &event) {
              // An event may carry no data, hence the test before reading its call id. An end
              // without the id, or for another call, is ignored.
              if (event.type == VeskEventType::callEnded && event.data
                  && json::textForm(event.data->value(QLatin1String("callId"))) == callId)
                  terminerParLeService();
          });
}

// Ends the meeting here when the service says it is over, or when a moderator removed the member
// (retire). The endedByService flag makes a second notice do nothing.
void MeetingCubit::terminerParLeService(bool retire)
{
    if (isClosed() || state().endedByService)
        return;
    // Timers stop before the state changes, so no renewal starts for a call that has ended.
    cancelTimers();
    m_renewal.stop();
    update([retire](MeetingState &s) {
        s.endedByService = true;
        s.removedByModerator = retire;
        s.sharing = false;
        s.participants.clear();
        s.activeSpeakerId.reset();
    });
    quitterLeService();
}

// Plans the next ticket renewal at five sixths of its lifetime, leaving a margin before expiry:
// 600 seconds gives 500. At 60 seconds or less no renewal is planned, and the former timer stays
// stopped.
void MeetingCubit::armerLeRenouvellement(qint64 lifetimeSeconds)
{
    m_renewal.stop();
    m_renewalLifetime = lifetimeSeconds;
    if (lifetimeSeconds <= 60)
        return;
    // A lifetime longer than a timer holds (about 24 days) renews at the longest it holds.
    constexpr qint64 longest = std::numeric_limits<int>::max();
    const qint64 unit = std::max<qint64>(1, m_options.renewalSecond.count());
    const qint64 period = lifetimeSeconds * 5 / 6;
    // The period is compared with longest / unit before multiplying, so the product cannot
    // overflow. With a unit of 1000, a lifetime of 3000000 seconds gives 2500000, above the limit
    // of 2147483, and the longest interval is used.
    m_renewal.setInterval(int(period > longest / unit ? longest : period * unit));
    m_renewal.start();
}

// Fetches a new ticket for the call, hands it to the media, and plans again if its lifetime
// differs from the one given. Without a new ticket the media keeps the present one.
QCoro::Task<> MeetingCubit::renouveler(qint64 lifetimeSeconds)
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !m_callId || !guard.alive())
        co_return;
    // Each wait may end in another call, or none: only the call held before it is renewed.
    const QString call = *m_callId;
    // Being alive is not enough: the member may have left, or joined another call, during the
    // wait, and a ticket for the old call must not reach the new one.
    const auto stillHeld = [this, &guard, &call] { return guard.alive() && m_callId == call; };
    const std::optional<CallMediaTicket> ticket = co_await m_options.callSessions->refreshCredentials(call);
    if (!stillHeld() || !ticket)
        co_return;
    if (m_options.media)
        co_await m_options.media->renouvelerLeBillet(*ticket);
    if (!stillHeld())
        co_return;
    if (ticket->ttlSeconds != lifetimeSeconds)
        armerLeRenouvellement(ticket->ttlSeconds);
}

// Tells the others about the member's media. Callers name the flag that changed; declarerMonEtat
// names all three.
void MeetingCubit::declarer(const MediaFlags &flags)
{
    if (m_options.mediaPublisher && m_callId)
        m_options.mediaPublisher->declarerEtatMedia(*m_callId, flags);
    // Without a call there is nowhere to declare to: the join declares the whole state once the
    // call is known.
}

void MeetingCubit::declarerMonEtat()
{
    const MeetingState &s = state();
    declarer(MediaFlags{.audioMuted = !s.micOn, .videoOff = !s.cameraOn, .screenSharing = s.sharing});
}

// Reads the local camera and screen streams again and tells the views. The revision grows each
// time, so a change can be seen even when both pointers stay the same.
void MeetingCubit::publierLeFluxLocal()
{
    m_localStream = m_options.media ? m_options.media->local() : nullptr;
    m_localScreenStream = m_options.media ? m_options.media->localScreen() : nullptr;
    ++m_localMediaRevision;
    emit localMediaChanged();
}

// The share ended without stopSharing, so the media needs no stop order: the state, the local
// streams and the declaration are brought into line. When stopSharing began it, the flag is
// already down and this returns.
void MeetingCubit::partageInterrompu()
{
    if (isClosed() || !state().sharing)
        return;
    update([](MeetingState &s) { s.sharing = false; });
    publierLeFluxLocal();
    declarer(MediaFlags{.screenSharing = false});
}

// Raises the weak connection mark once, but starts the reset timer at each cut, so the countdown
// runs from the latest one.
void MeetingCubit::connexionDegradee()
{
    if (isClosed())
        return;
    if (!state().weakConnection)
        update([](MeetingState &s) { s.weakConnection = true; });
    m_weakReset.start();
}

// Brings both sides back into agreement after the link was lost: first the member's own state goes
// out, then the roster, the recording flag and the spotlight are read from the service. A missing
// snapshot leaves the last two as they are.
QCoro::Task<> MeetingCubit::resynchroniser()
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !m_callId || !guard.alive())
        co_return;
    const QString call = *m_callId;
    declarerMonEtat();
    co_await releverLeRoster(call);
    if (!guard.alive())
        co_return;
    const std::optional<CallSnapshot> snapshot = co_await m_options.callSessions->fetchSnapshot(call);
    if (!guard.alive() || !snapshot)
        co_return;
    if (snapshot->recordingEnabled != state().recording)
        update([&snapshot](MeetingState &s) { s.recording = snapshot->recordingEnabled; });
    poserLaMiseEnAvant(snapshot->spotlightUserId);
}

} // namespace vesk::meeting
