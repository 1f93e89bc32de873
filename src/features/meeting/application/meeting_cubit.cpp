#include "meeting_cubit.h"

#include "core/auth/session_close_deferral.h"
#include "core/realtime/vesk_event_stream.h"
#include "features/calendar/data/meeting_store.h"
#include "features/common/data/directory_cache.h"
#include "features/meeting/data/call_session_repository.h"
#include "features/meeting/data/media_devices.h"
#include "features/meeting/data/meeting_target.h"

#include <QLoggingCategory>
#include <algorithm>
#include <limits>

namespace vesk::meeting {

namespace {

Q_LOGGING_CATEGORY(lcMeeting, "vesk.meeting")

// Everything that must still happen once the holder is gone: hang up the media connection the
// holder made (not a later one of the next meeting), leave the call on the service and let a
// waiting sign-out proceed. Touches nothing of the holder, so it may outlive it.
QCoro::Task<> raccrocher(QPointer<MeetingMedia> media, std::optional<quint64> connection,
    QPointer<CallSessionRepository> calls, std::optional<QString> callId, SessionCloseDeferral *deferral)
{
    if (media && connection)
        co_await media->leaveConnection(*connection);
    if (callId && calls)
        co_await calls->leave(*callId);
    if (deferral)
        co_await deferral->sortir();
}

// A timer's interval for a period that may exceed what a timer holds (about 24 days).
std::chrono::milliseconds timerInterval(std::chrono::milliseconds period)
{
    constexpr std::chrono::milliseconds longest{std::numeric_limits<int>::max()};
    return std::clamp(period, std::chrono::milliseconds(1), longest);
}

} // namespace

MeetingCubit::MeetingCubit(
    Person me, QString meetingId, bool recordingPipelineAvailable, bool ticking, Options options, QObject *parent)
    : Cubit<MeetingState>(MeetingState(), parent),
      m_options(std::move(options)),
      m_ticking(ticking),
      m_participantModel(this),
      m_feedModel(this)
{
    me.isMe = true;
    const MeetingTarget target
        = m_options.resolveTarget ? m_options.resolveTarget(meetingId) : MeetingTarget{.meetingId = meetingId};
    const bool live = m_options.live.value_or(m_options.callSessions != nullptr);
    Cubit::emitState(
        initialState(target, me, live, recordingPipelineAvailable, live ? attendus(target) : QList<Person>()));
    m_shownParticipants = state().participants;
    m_participantModel.apply(m_shownParticipants);
    m_shownParticipantCount = state().participantCount();
    QObject::connect(this, &CubitBase::stateChanged, this, &MeetingCubit::onStateChanged);

    if (m_options.deferral) {
        m_options.deferral->entrer();
        m_deferralEntered = true;
    }

    m_clock.setInterval(std::chrono::seconds(1));
    m_rotation.setInterval(std::chrono::seconds(4));
    m_organiserPoll.setInterval(timerInterval(m_options.organiserPollInterval));
    m_lobbyWatch.setInterval(timerInterval(m_options.lobbyWatchInterval));
    m_weakReset.setInterval(std::chrono::seconds(10));
    m_weakReset.setSingleShot(true);
    QObject::connect(&m_clock, &QTimer::timeout, this, &MeetingCubit::tick);
    QObject::connect(&m_rotation, &QTimer::timeout, this, &MeetingCubit::rotateActiveSpeaker);
    QObject::connect(&m_lobbyWatch, &QTimer::timeout, this, [this] { releverLaSalleDAttente(); });
    QObject::connect(
        &m_weakReset, &QTimer::timeout, this, [this] { update([](MeetingState &s) { s.weakConnection = false; }); });
    QObject::connect(&m_renewal, &QTimer::timeout, this, [this] { renouveler(m_renewalLifetime); });
    if (m_ticking) {
        if (!state().live)
            m_rotation.start();
        m_clock.start();
    }
    m_notesSave.setSingleShot(true);
    m_notesSave.setInterval(std::chrono::milliseconds(600));
    QObject::connect(&m_notesSave, &QTimer::timeout, this, &MeetingCubit::ecrireLesNotes);
    chargerLesNotes();
}

MeetingCubit::~MeetingCubit()
{
    // Destroyed without a close: still hang up and let a waiting sign-out go.
    if (!m_closing) {
        m_closing = true;
        if (m_notesEdited)
            ecrireLesNotes();
        cancelTimers();
        disconnectAll();
        // The deferral's owner may go right after us: leave it now rather than after the hang-up.
        if (std::exchange(m_deferralEntered, false) && m_options.deferral)
            m_options.deferral->sortir();
        const std::optional<QString> call = std::exchange(m_callId, std::nullopt);
        raccrocher(m_options.media, m_mediaConnection, m_options.callSessions, call, nullptr);
    }
}

MeetingState MeetingCubit::initialState(const MeetingTarget &target, const Person &me, bool live,
    bool recordingPipelineAvailable, const QList<Person> &expected)
{
    const MeetingSessionStore &session = MeetingSessionStore::shared();
    const AppSettings settings = AppSettingsStore::instance().settings();
    MeetingState s;
    s.target = target;
    s.person = me;
    s.micOn = session.micOn;
    s.cameraOn = session.cameraOn;
    s.audioDevice = session.audioDevice;
    s.backgroundEffect = session.backgroundEffect;
    s.audioMode = session.audioMode;
    s.micDevice = settings.microphone;
    s.cameraDevice = settings.camera;
    s.captionLanguage = settings.captionLanguage;
    s.recordingPipelineAvailable = recordingPipelineAvailable;
    s.live = live;
    if (live) {
        QSet<QString> kept;
        for (const Person &person : expected) {
            if (person.isMe || person.id == me.id || kept.contains(person.id))
                continue;
            kept.insert(person.id);
            s.invited << person;
        }
        return s;
    }
    for (qsizetype i = 0; i < target.people.size(); ++i) {
        MeetingParticipant tile;
        tile.person = target.people.at(i);
        tile.micOn = i % 3 != 1;
        tile.cameraOn = i % 2 == 0;
        s.participants << tile;
    }
    if (!s.participants.isEmpty())
        s.activeSpeakerId = s.participants.first().person.id;
    s.hasUnreadChat = true;
    s.captionsOn = settings.liveCaptions;
    return s;
}

QList<Person> MeetingCubit::attendus(const MeetingTarget &target) const
{
    switch (target.kind) {
    case MeetingTargetKind::meeting: {
        const std::shared_ptr<const MeetingStore> store = MeetingStore::instance();
        const std::optional<MeetingItem> item = store ? store->find(target.meetingId) : std::nullopt;
        if (!item)
            return {};
        return QList<Person>{item->organizer} + item->attendees;
    }
    case MeetingTargetKind::conversation: return target.people;
    case MeetingTargetKind::directCall: {
        QList<Person> named;
        for (const Person &person : target.people) {
            if (!person.name.isEmpty())
                named << person;
        }
        return named;
    }
    case MeetingTargetKind::meetNow:
    case MeetingTargetKind::unknown: return {};
    }
    return {};
}

QDateTime MeetingCubit::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

void MeetingCubit::update(const std::function<void(MeetingState &)> &change)
{
    if (isClosed())
        return;
    MeetingState next = state();
    change(next);
    emitState(std::move(next));
}

void MeetingCubit::onStateChanged()
{
    const MeetingState &s = state();
    if (s.participants != m_shownParticipants) {
        m_shownParticipants = s.participants;
        m_participantModel.apply(m_shownParticipants);
    }
    const int count = s.participantCount();
    if (count != m_shownParticipantCount) {
        m_shownParticipantCount = count;
        if (s.live && !s.videoSubstream && m_options.media && m_options.gatewayMedia)
            m_options.media->ajusterLaQualite(count);
    }
}

// --- Clocks -------------------------------------------------------------------------------------

void MeetingCubit::tick()
{
    if (!m_callStart) {
        update([](MeetingState &s) { s.elapsed += std::chrono::seconds(1); });
        return;
    }
    recalerLaDuree();
}

void MeetingCubit::recalerLaDuree()
{
    if (isClosed() || !m_callStart)
        return;
    const qint64 ms = std::max<qint64>(0, m_callStart->msecsTo(now()));
    update([ms](MeetingState &s) { s.elapsed = std::chrono::milliseconds(ms); });
}

void MeetingCubit::rotateActiveSpeaker()
{
    if (state().live)
        return;
    QList<QString> speaking;
    for (const MeetingParticipant &p : state().participants) {
        if (p.micOn)
            speaking << p.person.id;
    }
    if (speaking.isEmpty()) {
        if (state().activeSpeakerId)
            update([](MeetingState &s) { s.activeSpeakerId.reset(); });
        return;
    }
    const qsizetype at = state().activeSpeakerId ? speaking.indexOf(*state().activeSpeakerId) : -1;
    const QString next = speaking.at((at + 1) % speaking.size());
    update([&next](MeetingState &s) { s.activeSpeakerId = next; });
}

void MeetingCubit::completeOwnName(const Person &member)
{
    const QString name = member.name.trimmed();
    if (isClosed() || name.isEmpty() || member.id.isEmpty() || member.id != state().person.id
        || !state().person.name.trimmed().isEmpty())
        return;
    update([&name](MeetingState &s) { s.person.name = name; });
}

// --- Join road -----------------------------------------------------------------------------------

void MeetingCubit::join()
{
    if (isClosed())
        return;
    if (!m_joinedAt) {
        const QDateTime at = now();
        m_joinedAt = at;
        m_localCallId = QStringLiteral("call-%1-%2").arg(at.toMSecsSinceEpoch() * 1000).arg(state().target.meetingId);
    }
    const MeetingState &s = state();
    MeetingSessionStore::shared().save(
        MeetingSessionStore::Choices{s.audioDevice, s.audioMode, s.backgroundEffect, s.cameraOn, s.micOn});
    update([](MeetingState &next) { next.joined = true; });
    ouvrirMedia();
}

QCoro::Task<> MeetingCubit::reconnecter()
{
    if (state().connection != MeetingConnection::failed)
        co_return;
    co_await ouvrirMedia();
}

void MeetingCubit::echouer(MeetingConnectionFailure failure)
{
    update([failure](MeetingState &s) {
        s.connection = MeetingConnection::failed;
        s.connectionFailure = failure;
    });
    // A guest's wait goes on; any other failure ends the join, so what was typed for the
    // chat meanwhile will not go.
    if (failure != MeetingConnectionFailure::notStarted)
        nonEnvoyes();
}

bool MeetingCubit::routeInterrompue() const
{
    return isClosed() || state().left;
}

void MeetingCubit::abandonnerLAppel(const QString &callId)
{
    // Hung up meanwhile (the screens' leave road): nothing is left twice.
    if (m_callId != callId)
        return;
    m_renewal.stop();
    m_callId.reset();
    // The member's own departure may end the call on the service: that end is not news for a
    // member whose join failed, and must not cover the failure and its Retry.
    QObject::disconnect(m_endConnection);
    if (m_options.callSessions)
        m_options.callSessions->leave(callId);
    if (m_options.media && m_mediaConnection)
        m_options.media->leaveConnection(*m_mediaConnection);
}

QCoro::Task<> MeetingCubit::ouvrirMedia()
{
    const LifetimeGuard guard(this);
    CallSessionRepository *calls = m_options.callSessions;
    if (!calls || !m_options.media || state().connection == MeetingConnection::connecting
        || state().connection == MeetingConnection::connected || !guard.alive() || state().left)
        co_return;
    // The service outlives the holder: a call the road joins after the holder went is left there.
    const QPointer<CallSessionRepository> service = calls;
    update([](MeetingState &s) {
        s.connection = MeetingConnection::connecting;
        s.connectionFailure.reset();
    });
    const std::optional<QString> channel = co_await canalDeLaCible();
    if (!guard.alive() || !channel || routeInterrompue())
        co_return;
    // The devices are checked on this machine while the service answers, once its first request
    // is on its way: nothing goes on the wire for the check, and the media starts only once both
    // are done. A road that stops before the media lets the check end on its own. A guest may
    // only wait for the organiser: the devices are checked when the call is there.
    QCoro::Task<std::optional<ActiveCall>> asked = calls->active(*channel);
    std::optional<QCoro::Task<bool>> access;
    if (!m_options.guest)
        access.emplace(verifierLesAcces());
    const std::optional<ActiveCall> active = co_await std::move(asked);
    if (!guard.alive() || routeInterrompue())
        co_return;
    if (!active && m_options.guest) {
        attendreLOrganisateur(*channel);
        co_return;
    }
    m_organiserPoll.stop();

    std::optional<QString> callId;
    if (active) {
        callId = active->id;
    } else {
        callId = co_await calls->start(*channel, state().cameraOn);
        if (!guard.alive() || routeInterrompue()) {
            if (callId && !callId->isEmpty() && service)
                service->leave(*callId);
            co_return;
        }
    }
    if (!callId || callId->isEmpty()) {
        echouer(MeetingConnectionFailure::callRefused);
        co_return;
    }
    const std::optional<CallMediaTicket> ticket = co_await calls->join(*callId);
    if (!guard.alive() || routeInterrompue()) {
        // Let in after the member went: nobody may see an attendee who is not there.
        if (ticket && service)
            service->leave(*callId);
        co_return;
    }
    if (!ticket) {
        echouer(active && active->locked ? MeetingConnectionFailure::locked : MeetingConnectionFailure::callRefused);
        co_return;
    }
    if (active && active->locked)
        update([](MeetingState &s) { s.locked = true; });
    m_callStart = active && active->startedAt ? active->startedAt->toLocalTime() : now();
    recalerLaDuree();
    m_callId = callId;

    abonnerAuxFlux();
    suivreLEtatMedia(*channel, *callId);
    suivreLaFinDeLAppel(*callId);
    ouvrirLaConversation(*channel);
    veillerSurLaSalleDAttente();
    releverLesDroits();
    if (active && active->spotlightUserId)
        poserLaMiseEnAvant(active->spotlightUserId);

    // From here on the member is in the call on the service: a failure or a leave leaves it
    // again, so nobody sees an attendee without media. A close hangs up the call it holds.
    if (!access)
        access.emplace(verifierLesAcces());
    const bool granted = co_await std::move(*access);
    if (!guard.alive())
        co_return;
    if (routeInterrompue()) {
        abandonnerLAppel(*callId);
        co_return;
    }
    if (!granted) {
        abandonnerLAppel(*callId);
        echouer(MeetingConnectionFailure::permissionsDenied);
        co_return;
    }
    const QPointer<MeetingMedia> media = m_options.media;
    QCoro::Task<bool> connecting = media->connect(*ticket, state().cameraOn, !state().noMicrophone);
    const quint64 connection = media->connectionNumber();
    m_mediaConnection = connection;
    const bool connected = co_await std::move(connecting);
    if (!guard.alive()) {
        // Closed meanwhile, perhaps before this connection was known: it is left all the same.
        if (connected && media)
            media->leaveConnection(connection);
        co_return;
    }
    if (routeInterrompue()) {
        abandonnerLAppel(*callId);
        co_return;
    }
    if (!connected) {
        qCWarning(lcMeeting) << "[WEBRTC] the call's media did not connect";
        abandonnerLAppel(*callId);
        echouer(MeetingConnectionFailure::mediaFailed);
        co_return;
    }
    armerLeRenouvellement(ticket->ttlSeconds);
    m_options.media->setMicrophone(state().micOn);
    m_options.media->setCamera(state().cameraOn);
    declarerMonEtat();
    publierLeFluxLocal();
    update([](MeetingState &s) {
        s.connection = MeetingConnection::connected;
        s.mediaFault.reset();
    });
    releverLeRoster(*callId);
    releverLEnregistrement(*callId);
}

QCoro::Task<bool> MeetingCubit::verifierLesAcces()
{
    const LifetimeGuard guard(this);
    MediaPermissionGate *gate = m_options.permissions;
    if (!gate)
        co_return true;
    // Without a microphone that works the member joins with it off, and the state says why;
    // nothing stands in for it. Asked even while it is off: the call publishes it muted.
    const bool microphone = co_await gate->ensure(false, true);
    if (!guard.alive())
        co_return false;
    const bool missing = !microphone;
    update([missing](MeetingState &s) {
        s.noMicrophone = missing;
        if (missing)
            s.micOn = false;
    });
    if (!state().cameraOn)
        co_return true;
    const bool camera = co_await gate->ensure(true, false);
    if (!guard.alive())
        co_return false;
    if (camera)
        co_return true;
    // A machine without any camera joins with it off, as without a microphone: no test picture
    // stands in for the member. A camera that is there and does not open still stops the join.
    if (!m_options.devices)
        co_return false;
    const janus::MediaDeviceList devices = co_await m_options.devices->enumerate();
    if (!guard.alive() || !devices.videoInputs.isEmpty())
        co_return false;
    update([](MeetingState &s) { s.cameraOn = false; });
    co_return true;
}

QCoro::Task<std::optional<QString>> MeetingCubit::canalDeLaCible()
{
    const LifetimeGuard guard(this);
    // Resolved once: a retry must not make a second instant meeting or search the pages again.
    // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty it.
    if (m_resolvedChannel)
        co_return std::optional<QString>(*m_resolvedChannel);
    const MeetingTarget target = state().target;
    MeetingChannelResolution resolution;
    if (!m_options.channelResolver) {
        if (target.kind != MeetingTargetKind::conversation) {
            echouer(MeetingConnectionFailure::unavailable);
            co_return std::nullopt;
        }
        resolution.channelId = target.meetingId;
    } else {
        resolution = co_await m_options.channelResolver->resolve(target, m_options.meetNowName);
        if (!guard.alive())
            co_return std::nullopt;
    }
    if (!resolution.channelId) {
        MeetingConnectionFailure failure = MeetingConnectionFailure::unavailable;
        if (resolution.failure) {
            switch (*resolution.failure) {
            case MeetingChannelFailure::noPeer: failure = MeetingConnectionFailure::noPeer; break;
            case MeetingChannelFailure::noOnlineMeeting: failure = MeetingConnectionFailure::noOnlineMeeting; break;
            case MeetingChannelFailure::notFound: failure = MeetingConnectionFailure::notFound; break;
            case MeetingChannelFailure::unavailable: failure = MeetingConnectionFailure::unavailable; break;
            }
        }
        echouer(failure);
        co_return std::nullopt;
    }
    const QString channel = *resolution.channelId;
    m_resolvedChannel = channel;
    update([&channel](MeetingState &s) { s.channelId = channel; });
    attendre(resolution.people);
    co_return channel;
}

QCoro::Task<> MeetingCubit::attendre(QList<Person> people)
{
    const LifetimeGuard guard(this);
    QList<Person> wanted;
    QStringList ids;
    for (const Person &person : people) {
        if (person.id.isEmpty() || person.isMe || person.id == state().person.id || state().hasParticipant(person.id)
            || ids.contains(person.id))
            continue;
        bool invited = false;
        for (const Person &known : state().invited)
            invited = invited || known.id == person.id;
        if (invited)
            continue;
        wanted << person;
        ids << person.id;
    }
    if (wanted.isEmpty())
        co_return;
    QHash<QString, Person> found;
    if (m_options.directory)
        found = co_await m_options.directory->ensure(ids);
    if (!guard.alive())
        co_return;
    QList<Person> named;
    for (const Person &person : std::as_const(wanted)) {
        if (!person.name.isEmpty()) {
            named << person;
            continue;
        }
        const QString name = found.value(person.id).name;
        if (name.isEmpty())
            continue;
        Person known;
        known.id = person.id;
        known.name = name;
        named << known;
    }
    update([&named](MeetingState &s) {
        for (const Person &person : named) {
            bool there = false;
            for (const Person &known : std::as_const(s.invited))
                there = there || known.id == person.id;
            if (!there)
                s.invited << person;
        }
    });
}

void MeetingCubit::attendreLOrganisateur(QString channelId)
{
    echouer(MeetingConnectionFailure::notStarted);
    if (m_organiserPoll.isActive())
        return;
    QObject::disconnect(&m_organiserPoll, nullptr, this, nullptr);
    QObject::connect(&m_organiserPoll, &QTimer::timeout, this, [this, channelId] { sonderLOrganisateur(channelId); });
    m_organiserPoll.start();
}

QCoro::Task<> MeetingCubit::sonderLOrganisateur(QString channelId)
{
    const LifetimeGuard guard(this);
    if (!guard.alive() || state().connectionFailure != MeetingConnectionFailure::notStarted || !m_options.callSessions
        || routeInterrompue())
        co_return;
    const std::optional<ActiveCall> active = co_await m_options.callSessions->active(channelId);
    if (!guard.alive() || !active || routeInterrompue())
        co_return;
    m_organiserPoll.stop();
    co_await ouvrirMedia();
}

// --- Leaving and closing -------------------------------------------------------------------------

void MeetingCubit::cancelTimers()
{
    m_lobbyWatch.stop();
    m_rotation.stop();
    m_clock.stop();
    cancelReactionTimers();
}

void MeetingCubit::leave()
{
    cancelTimers();
    // A guest who leaves waits for nobody.
    m_organiserPoll.stop();
    update([](MeetingState &s) {
        s.left = true;
        s.sharing = false;
    });
}

QCoro::Task<> MeetingCubit::quitterLeService()
{
    m_renewal.stop();
    const std::optional<QString> call = std::exchange(m_callId, std::nullopt);
    // Nothing of the holder is touched after this point: it may be gone when the answers come.
    co_await raccrocher(m_options.media, m_mediaConnection, m_options.callSessions, call, nullptr);
}

void MeetingCubit::disconnectAll()
{
    for (const QMetaObject::Connection &c : std::as_const(m_mediaConnections))
        QObject::disconnect(c);
    m_mediaConnections.clear();
    m_organiserPoll.stop();
    m_weakReset.stop();
    m_renewal.stop();
    for (const QMetaObject::Connection &c : std::as_const(m_publisherConnections))
        QObject::disconnect(c);
    m_publisherConnections.clear();
    QObject::disconnect(m_endConnection);
    if (m_options.mediaPublisher && m_publisherFollowed)
        m_options.mediaPublisher->cesserDeSuivreAppel();
    m_publisherFollowed = false;
    rendreLeCanalSuivi();
}

void MeetingCubit::close()
{
    fermer();
}

QCoro::Task<> MeetingCubit::fermer()
{
    if (m_closing)
        co_return;
    m_closing = true;
    // Notes typed just before the screen went are still kept.
    if (m_notesEdited)
        ecrireLesNotes();
    cancelTimers();
    disconnectAll();
    m_remoteStreams.clear();
    m_remoteScreens.clear();
    m_localStream.clear();
    m_localScreenStream.clear();
    m_feedModel.apply({});
    const std::optional<QString> call = std::exchange(m_callId, std::nullopt);
    SessionCloseDeferral *deferral = std::exchange(m_deferralEntered, false) ? m_options.deferral : nullptr;
    CubitBase::close();
    co_await raccrocher(m_options.media, m_mediaConnection, m_options.callSessions, call, deferral);
}

} // namespace vesk::meeting
