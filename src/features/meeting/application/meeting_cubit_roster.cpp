// The people of the call: roster, welcomes, lobby, bans, rights, spotlight and lifecycle signals.
#include "core/realtime/vesk_event.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/data/call_session_repository.h"
#include "meeting_cubit.h"

namespace vesk::meeting {

namespace {

// The comparison is exact and case-sensitive; every other role, including an empty one, is not a
// host.
bool makesHost(const QString &role)
{
    return role == QLatin1String("HOST") || role == QLatin1String("CO_ORGANIZER");
}

Person unnamed(const QString &userId)
{
    Person person;
    person.id = userId;
    return person;
}

} // namespace

// Reads the roster and brings hosts, remembered media states, screen sharing and tiles into line
// with it. Everything is recorded before the welcomes start, because accueillir builds its tiles
// from those records. It adds people but does not remove the tiles of those missing from the
// roster.
QCoro::Task<> MeetingCubit::releverLeRoster(QString callId)
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !guard.alive())
        co_return;
    const QList<CallRosterEntry> roster = co_await m_options.callSessions->roster(callId);
    // An empty roster is treated as no answer, so the current hosts and tiles are kept.
    if (!guard.alive() || roster.isEmpty())
        co_return;
    const QString me = state().person.id;
    // Points into the local roster list, which lives as long as this coroutine and is not changed.
    const CallRosterEntry *own = nullptr;
    QSet<QString> hosts;
    QStringList others;
    for (const CallRosterEntry &entry : roster) {
        if (!own && entry.userId == me && entry.present)
            own = &entry;
        if (entry.present && makesHost(entry.role))
            hosts.insert(entry.userId);
        // A user may have several entries; each id is kept once, in roster order.
        if (entry.present && entry.userId != me && !others.contains(entry.userId))
            others << entry.userId;
    }
    // This read can grant moderation but not withdraw it: a member who is already moderator stays
    // so even if their entry has another role. changerRole is where it can be taken away.
    const bool moderator = state().moderator || (own && makesHost(own->role));
    update([&](MeetingState &s) {
        s.moderator = moderator;
        s.hosts = hosts;
    });
    if (state().moderator) {
        // Neither task is awaited, so the lobby and the bans are read alongside the rest and do
        // not delay the tiles.
        releverLaSalleDAttente();
        releverLesBannis();
    }
    for (const CallRosterEntry &entry : roster) {
        if (entry.displayName)
            m_rosterNames.insert(entry.userId, *entry.displayName);
        // The roster speaks of video off and audio muted while tiles speak of camera and
        // microphone on, hence the negations: audioMuted true is remembered as microphone off.
        // Entries without media state are skipped so that they don't overwrite what is remembered.
        if (entry.present && entry.userId != me && entry.hasMediaState)
            m_remembered.insert(entry.userId, Remembered{!entry.videoOff, entry.raiseHand, !entry.audioMuted});
    }
    for (const CallRosterEntry &entry : roster) {
        if (entry.userId == me)
            continue;
        if (entry.present && entry.screenSharing)
            m_screenSharers.insert(entry.userId);
        else
            m_screenSharers.remove(entry.userId);
    }
    // Updates the tiles already shown; those created below read m_screenSharers themselves.
    rendreLesEcrans();
    if (others.isEmpty())
        co_return;
    if (m_options.directory) {
        // Asks for everyone in one request before the welcomes, which go through the directory one
        // user at a time.
        co_await m_options.directory->ensure(others);
        if (!guard.alive())
            co_return;
    }
    update([&others](
               MeetingState &s) { s.invited.removeIf([&others](const Person &p) { return others.contains(p.id); }); });
    for (const QString &user : std::as_const(others)) {
        // Awaited one by one so that tiles are added in roster order. The cubit may be gone after
        // each wait, hence the check inside the loop.
        co_await accueillir(user);
        if (!guard.alive())
            co_return;
    }
    // accueillir leaves existing tiles alone, so a tile made earlier without a name gets its
    // roster name here.
    nommerLesInconnus();
}

// Adds a tile for a user who has none. The name is sought in the directory, then in the roster
// names, and only if both are empty among the channel guests. If none of them knows the user, the
// tile is still added with an empty name.
QCoro::Task<> MeetingCubit::accueillir(QString userId)
{
    const LifetimeGuard guard(this);
    if (userId.isEmpty() || userId == state().person.id || state().hasParticipant(userId) || !guard.alive())
        co_return;
    QString name;
    if (m_options.directory) {
        QStringList ids;
        ids << userId;
        const QHash<QString, Person> found = co_await m_options.directory->ensure(ids);
        if (!guard.alive())
            co_return;
        name = found.value(userId).name;
    }
    if (name.isEmpty())
        name = m_rosterNames.value(userId);
    std::optional<Person> guest;
    if (name.isEmpty()) {
        guest = co_await inviteDuCanal(userId);
        if (!guard.alive())
            co_return;
    }
    // Checked a second time because another welcome for the same user may have added the tile
    // during the waits above.
    if (state().hasParticipant(userId))
        co_return;
    std::optional<Person> person;
    // A named invitation takes precedence, then the channel guest, then a bare person carrying the
    // name found. For example, with no invitation and only the roster name "Ana", the tile gets
    // the id and "Ana".
    for (const Person &invited : state().invited) {
        if (invited.id == userId && !invited.name.isEmpty())
            person = invited;
    }
    if (!person)
        person = guest;
    if (!person) {
        person = unnamed(userId);
        person->name = name;
    }
    // Signals and roster entries may have come before the tile. What was never reported falls back
    // to microphone on, camera on and hand down.
    const Remembered remembered = m_remembered.value(userId);
    MeetingParticipant tile;
    tile.person = *person;
    tile.person.isMe = false;
    tile.micOn = remembered.micOn.value_or(true);
    tile.cameraOn = remembered.cameraOn.value_or(true);
    tile.handRaised = remembered.handRaised.value_or(false);
    tile.spotlighted = state().spotlightUserId == userId;
    tile.screenSharing = m_screenSharers.contains(userId);
    update([&tile, &userId](MeetingState &s) {
        s.participants << tile;
        s.invited.removeIf([&userId](const Person &p) { return p.id == userId; });
    });
}

// Finds a user among the channel's guests. Every guest fetched is kept in m_channelGuests, so
// later lookups of those guests need no request; an id not found there causes a new fetch each
// time.
QCoro::Task<std::optional<Person>> MeetingCubit::inviteDuCanal(QString userId)
{
    const LifetimeGuard guard(this);
    if (m_channelGuests.contains(userId))
        co_return m_channelGuests.value(userId);
    if (!m_options.chatRepository || !state().channelId)
        co_return std::nullopt;
    const QList<Person> guests = co_await m_options.chatRepository->fetchGuests(*state().channelId);
    if (!guard.alive())
        co_return std::nullopt;
    for (const Person &guest : guests)
        m_channelGuests.insert(guest.id, guest);
    if (m_channelGuests.contains(userId))
        co_return m_channelGuests.value(userId);
    co_return std::nullopt;
}

void MeetingCubit::nommerLesInconnus()
{
    update([this](MeetingState &s) {
        for (MeetingParticipant &p : s.participants) {
            // Fills empty names only; a name from the directory or an invitation is not replaced.
            if (p.person.name.isEmpty() && !m_rosterNames.value(p.person.id).isEmpty())
                p.person.name = m_rosterNames.value(p.person.id);
        }
    });
}

void MeetingCubit::rendreLesEcrans()
{
    update([this](MeetingState &s) {
        for (MeetingParticipant &p : s.participants)
            p.screenSharing = m_screenSharers.contains(p.person.id);
    });
}

void MeetingCubit::retenirEtat(
    const QString &userId, std::optional<bool> handRaised, std::optional<bool> micOn, std::optional<bool> cameraOn)
{
    // Creates the entry if needed. Only the values given are written, so a raised hand leaves the
    // remembered microphone and camera untouched.
    Remembered &remembered = m_remembered[userId];
    if (handRaised)
        remembered.handRaised = handRaised;
    if (micOn)
        remembered.micOn = micOn;
    if (cameraOn)
        remembered.cameraOn = cameraOn;
}

// Allows one lobby read at a time. Calls made during a read only set m_lobbyAgain, so three of
// them lead to one further read, which picks up changes the first may have missed.
QCoro::Task<> MeetingCubit::releverLaSalleDAttente()
{
    const LifetimeGuard guard(this);
    const MeetingState &s = state();
    if (!m_options.chatRepository || !s.channelId || !s.live || !s.moderator || s.endedByService || !guard.alive())
        co_return;
    if (m_lobbyReading) {
        m_lobbyAgain = true;
        co_return;
    }
    m_lobbyReading = true;
    QList<Person> lobby;
    try {
        lobby = co_await m_options.chatRepository->fetchLobby(*s.channelId);
    } catch (...) {
        // Without this reset a failed read would leave the flag set, and every later call would be
        // put off for good.
        if (guard.alive())
            m_lobbyReading = false;
        throw;
    }
    if (!guard.alive())
        co_return;
    m_lobbyReading = false;
    update([&lobby](MeetingState &next) { next.lobby = lobby; });
    // The flag is cleared before reading again, so only requests made during that new read can
    // cause another.
    if (std::exchange(m_lobbyAgain, false))
        co_await releverLaSalleDAttente();
}

void MeetingCubit::veillerSurLaSalleDAttente()
{
    releverLaSalleDAttente();
    // The first read happens at once; the watch that follows is started only when m_ticking is
    // set.
    if (m_ticking)
        m_lobbyWatch.start();
}

QCoro::Task<> MeetingCubit::releverLesBannis()
{
    const LifetimeGuard guard(this);
    if (!m_options.callSessions || !m_callId || !state().moderator || !guard.alive())
        co_return;
    const std::optional<QList<CallBan>> bans = co_await m_options.callSessions->listBans(*m_callId);
    // No answer keeps the current list, whereas an empty answer goes on and clears it.
    if (!guard.alive() || !bans)
        co_return;
    QHash<QString, Person> found;
    if (!bans->isEmpty() && m_options.directory) {
        QStringList ids;
        for (const CallBan &ban : *bans)
            ids << ban.userId;
        found = co_await m_options.directory->ensure(ids);
        if (!guard.alive())
            co_return;
    }
    QList<Person> people;
    // A banned user the directory does not know is still listed, by id alone, so the list matches
    // the service's.
    for (const CallBan &ban : *bans)
        people << found.value(ban.userId, unnamed(ban.userId));
    update([&people](MeetingState &s) { s.bans = people; });
}

// Reads the channel's default permissions, then the member's role. OWNER or ADMIN escapes the
// limits and may record; any other role is limited and may not record; with no role known the
// limits don't apply, but recording is not allowed either.
QCoro::Task<> MeetingCubit::releverLesDroits()
{
    const LifetimeGuard guard(this);
    if (!state().live || !m_options.chatRepository || !state().channelId || !guard.alive())
        co_return;
    const QString channel = *state().channelId;
    const std::optional<qint64> mask = co_await m_options.chatRepository->fetchDefaultPermissions(channel);
    if (!guard.alive() || !mask)
        co_return;
    const std::optional<QString> role = co_await m_options.chatRepository->fetchMyChannelRole(channel);
    if (!guard.alive())
        co_return;
    // The service enforces these rights; the client only mirrors them.
    const bool owner = role && (*role == QLatin1String("OWNER") || *role == QLatin1String("ADMIN"));
    update([&](MeetingState &s) {
        s.attendeeRights = AttendeeRights::fromMask(*mask);
        s.rightsApplyToMe = role && !owner;
        s.recordingAllowed = owner;
    });
    // Has to follow the update, since it compares the new rights with what is switched on.
    couperCeQuiNestPlusPermis();
}

// Only switches things off. When a right is given back, the microphone, camera or sharing stays
// off until something else turns it on.
void MeetingCubit::couperCeQuiNestPlusPermis()
{
    if (!state().rightsApplyToMe)
        return;
    if (!state().attendeeRights.mic && state().micOn)
        setMic(false);
    if (!state().attendeeRights.camera && state().cameraOn)
        setCamera(false);
    if (!state().attendeeRights.screen && state().sharing)
        stopSharing();
}

// nullopt clears the spotlight on every tile. The id is kept in the state as well, so a
// spotlighted user without a tile yet is marked when accueillir creates it.
void MeetingCubit::poserLaMiseEnAvant(const std::optional<QString> &userId)
{
    update([&userId](MeetingState &s) {
        s.spotlightUserId = userId;
        for (MeetingParticipant &p : s.participants)
            p.spotlighted = userId && p.person.id == *userId;
    });
}

// --- Lifecycle signals ---------------------------------------------------------------------------

void MeetingCubit::appliquerCycleDeVie(const CallLifecycleSignal &signal)
{
    // Signals for another call, or received before a call id is known, are dropped.
    if (isClosed() || !m_callId || signal.callId != *m_callId)
        return;
    const QString type = signal.type;
    const QString actor = signal.actorUserId.value_or(QString());
    const QString me = state().person.id;
    if (type == QLatin1String("CALL_LOCKED") || type == QLatin1String("CALL_UNLOCKED")) {
        const bool locked = type == QLatin1String("CALL_LOCKED");
        update([locked](MeetingState &s) { s.locked = locked; });
    } else if (type == QLatin1String("RECORDING_STARTED")) {
        update([](MeetingState &s) {
            s.recording = true;
            s.recordingPaused = false;
        });
    } else if (type == QLatin1String("REACTION")) {
        // The member's own reactions were shown when sent.
        const QJsonValue emoji = signal.metadata.value(QLatin1String("emoji"));
        if (emoji.isString() && actor != me)
            afficherReaction(emoji.toString());
    } else if (type == QLatin1String("RECORDING_PAUSED")) {
        // A paused recording is shown as not recording; the branches here never leave both flags
        // set.
        update([](MeetingState &s) {
            s.recording = false;
            s.recordingPaused = true;
        });
    } else if (type == QLatin1String("RECORDING_STOPPED") || type == QLatin1String("RECORDING_FAILED")) {
        update([](MeetingState &s) {
            s.recording = false;
            s.recordingPaused = false;
        });
    } else if (type == QLatin1String("RECORDING_READY")) {
        loadRecordings();
    } else if (type == QLatin1String("CALL_CONSENT_REQUESTED")) {
        if (actor != me)
            update([](MeetingState &s) { s.consentRequested = true; });
    } else if (type == QLatin1String("PARTICIPANT_SPOTLIGHTED")) {
        // Passes the optional itself and not `actor`: a signal without a user then clears the
        // spotlight, where an empty string would be stored as an id.
        poserLaMiseEnAvant(signal.actorUserId);
    } else if (type == QLatin1String("SPOTLIGHT_CLEARED")) {
        poserLaMiseEnAvant(std::nullopt);
    } else if (type == QLatin1String("PARTICIPANT_PROMOTED")) {
        promu(actor);
    } else if (type == QLatin1String("PARTICIPANT_ROLE_CHANGED")) {
        changerRole(actor, signal.metadata.value(QLatin1String("role")).toString());
    } else if (type == QLatin1String("PARTICIPANT_KICKED")) {
        retire(actor);
    } else if (type == QLatin1String("PARTICIPANT_MUTED_BY_HOST")) {
        couperParHote(actor, true);
    } else if (type == QLatin1String("PARTICIPANT_UNMUTED_BY_HOST")) {
        couperParHote(actor, false);
    } else if (type == QLatin1String("HAND_RAISED")) {
        mainLevee(actor, true);
    } else if (type == QLatin1String("HAND_LOWERED")) {
        mainLevee(actor, false);
    } else if (type == QLatin1String("CALL_DECLINED")) {
        refusDAppel(actor);
    } else if (type == QLatin1String("CALL_RECONCILED")) {
        terminerParLeService();
    } else if (type == QLatin1String("PARTICIPANT_JOINED")) {
        entre(actor);
    } else if (type == QLatin1String("PARTICIPANT_LEFT")) {
        sorti(actor);
    } else if (type == QLatin1String("CALL_BAN_LIFTED")) {
        bannissementLeve(actor);
    }
}

// Adds to the hosts without looking at a role name, and leaves a member who is already moderator
// as they are. Newly granted rights call for the lobby and ban lists, which are read only for
// moderators.
void MeetingCubit::promu(const QString &userId)
{
    if (userId.isEmpty())
        return;
    const bool isMe = userId == state().person.id;
    update([&](MeetingState &s) {
        s.hosts.insert(userId);
        s.moderator = s.moderator || isMe;
    });
    if (isMe) {
        releverLaSalleDAttente();
        releverLesBannis();
    }
}

// Unlike promu, this works both ways: the role CO_ORGANIZER makes the user a host, any other
// non-empty role removes them. For the member, moderation follows the same result exactly.
void MeetingCubit::changerRole(const QString &userId, const QString &role)
{
    if (userId.isEmpty() || role.isEmpty())
        return;
    const bool host = makesHost(role);
    const bool isMe = userId == state().person.id;
    update([&](MeetingState &s) {
        if (host)
            s.hosts.insert(userId);
        else
            s.hosts.remove(userId);
        if (isMe)
            s.moderator = host;
    });
    // Runs after the update, because both reads return at once unless the state already says
    // moderator.
    if (isMe && host) {
        releverLaSalleDAttente();
        releverLesBannis();
    }
}

void MeetingCubit::retire(const QString &userId)
{
    if (userId.isEmpty())
        return;
    if (userId == state().person.id) {
        // The member's own removal ends the meeting for them, so the lists below are not touched.
        terminerParLeService(true);
        return;
    }
    // Must come before the tile is removed, as the person's name is taken from that tile.
    inscrireAuxExclus(userId);
    update([&userId](MeetingState &s) {
        s.participants.removeIf([&userId](const MeetingParticipant &p) { return p.person.id == userId; });
        s.hosts.remove(userId);
        if (s.activeSpeakerId == userId)
            s.activeSpeakerId.reset();
    });
}

void MeetingCubit::inscrireAuxExclus(const QString &userId)
{
    if (userId.isEmpty())
        return;
    // Someone already listed is not added twice, for instance when the ban list was read before
    // the signal arrived.
    for (const Person &banned : state().bans) {
        if (banned.id == userId)
            return;
    }
    std::optional<Person> person;
    if (const MeetingParticipant *tile = state().participant(userId))
        person = tile->person;
    for (const Person &invited : state().invited) {
        if (!person && invited.id == userId)
            person = invited;
    }
    // The tile's person is preferred, then the invitation, then the bare id. Prepending puts the
    // latest removal first.
    const Person listed = person.value_or(unnamed(userId));
    update([&listed](MeetingState &s) { s.bans.prepend(listed); });
}

void MeetingCubit::couperParHote(const QString &userId, bool muted)
{
    if (userId.isEmpty())
        return;
    if (userId == state().person.id) {
        // Muting switches the member's microphone off before the flag is set. Unmuting only clears
        // forceMuted and does not switch the microphone back on.
        if (muted && state().micOn)
            setMic(false);
        update([muted](MeetingState &s) { s.forceMuted = muted; });
        return;
    }
    majParticipant(userId, [muted](MeetingParticipant &p) { p.micOn = !muted; });
}

void MeetingCubit::mainLevee(const QString &userId, bool raised)
{
    if (userId.isEmpty())
        return;
    // Remembered first, because the user may have no tile yet; majParticipant would then do
    // nothing, and accueillir applies the hand later.
    retenirEtat(userId, raised);
    if (userId == state().person.id) {
        update([raised](MeetingState &s) { s.handRaised = raised; });
        return;
    }
    majParticipant(userId, [raised](MeetingParticipant &p) { p.handRaised = raised; });
}

void MeetingCubit::majParticipant(const QString &userId, const std::function<void(MeetingParticipant &)> &change)
{
    // A signal about someone without a tile is ignored, and no state update is made.
    if (!state().hasParticipant(userId))
        return;
    update([&](MeetingState &s) {
        for (MeetingParticipant &p : s.participants) {
            if (p.person.id == userId)
                change(p);
        }
    });
}

void MeetingCubit::refusDAppel(const QString &userId)
{
    if (userId.isEmpty() || userId == state().person.id)
        return;
    update([&userId](MeetingState &s) {
        s.invited.removeIf([&userId](const Person &p) { return p.id == userId; });
        // Holds only the latest refusal; a second one replaces the first.
        s.declinedBy = userId;
    });
}

void MeetingCubit::entre(const QString &userId)
{
    if (userId.isEmpty() || userId == state().person.id)
        return;
    accueillirPuisRelire(userId);
    update([&userId](MeetingState &s) { s.invited.removeIf([&userId](const Person &p) { return p.id == userId; }); });
}

QCoro::Task<> MeetingCubit::accueillirPuisRelire(QString userId)
{
    // The guard spans both steps, since the cubit may close while the user is being welcomed.
    const LifetimeGuard guard(this);
    co_await accueillir(userId);
    if (!guard.alive())
        co_return;
    // A newcomer absent from the last roster read has no roster name, so the roster is read again;
    // nommerLesInconnus can then name a tile left blank. This can't loop, because releverLeRoster
    // calls accueillir directly.
    if (m_callId && !m_rosterNames.contains(userId))
        co_await releverLeRoster(*m_callId);
}

// Someone who leaves loses their tile but, unlike in retire, is not put on the ban list and keeps
// their place in hosts until a roster read or role change alters it.
void MeetingCubit::sorti(const QString &userId)
{
    if (userId.isEmpty() || userId == state().person.id)
        return;
    update([&userId](MeetingState &s) {
        s.participants.removeIf([&userId](const MeetingParticipant &p) { return p.person.id == userId; });
        if (s.activeSpeakerId == userId)
            s.activeSpeakerId.reset();
    });
}

void MeetingCubit::bannissementLeve(const QString &userId)
{
    if (userId.isEmpty())
        return;
    update([&userId](MeetingState &s) { s.bans.removeIf([&userId](const Person &p) { return p.id == userId; }); });
}

} // namespace vesk::meeting
