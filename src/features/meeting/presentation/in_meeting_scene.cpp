/*
 * Turns successive meeting states into one-off effects, and user actions into calls on the holder.
 * Each state change goes through follow(), which compares it with the previous state to find new
 * lobby arrivals and the moment of leaving. Actions that must be awaited pass through
 * answerAsNotice(), which ends in showNotice(), where an empty text means nothing to report.
 * Outage changes arrive separately from the realtime stream and make the holder resynchronise once
 * the link is back.
 */
#include "in_meeting_scene.h"

#include "core/realtime/stomp_vesk_event_stream.h"
#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_leave_sequence.h"
#include "features/meeting/presentation/meeting_notices.h"
#include "features/meeting/window/call_window.h"
#include "l10n/locale_choice.h"

#include <algorithm>

namespace vesk::meeting {

namespace {

// Awaits one of the holder's answers and turns it into the scene's notice, in the language
// active when the action started, while the scene is still there.
template<typename T>
QCoro::Task<> answerAsNotice(
    InMeetingScene *scene, QCoro::Task<T> answer, std::function<QString(const AppL10n &, const T &)> text)
{
    // The guard must exist before the wait, because the scene can be destroyed during it and
    // `scene` would then dangle. Callers drop the returned task: a QCoro coroutine starts at once
    // and runs on without it.
    const LifetimeGuard guard(scene);
    const AppL10n &l10n = LocaleChoice::instance().l10n();
    const T value = co_await std::move(answer);
    if (guard.alive())
        scene->showNotice(text(l10n, value));
}

} // namespace

InMeetingScene::InMeetingScene(QObject *parent) : QObject(parent), m_reactions(this)
{
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeLifetime);
    connect(&m_noticeTimer, &QTimer::timeout, this, &InMeetingScene::dismissNotice);
}

InMeetingScene::~InMeetingScene() = default;

MeetingCubit *InMeetingScene::cubit() const
{
    return m_cubit;
}

void InMeetingScene::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    disconnect(m_stateConnection);
    m_cubit = cubit;
    if (cubit) {
        // The state at attachment becomes the baseline, so people already waiting in the lobby are
        // not announced as new.
        m_previous = cubit->state();
        m_reactions.apply(m_previous.reactions);
        m_stateConnection = connect(cubit, &MeetingCubit::stateChanged, this, [this] {
            if (m_cubit)
                follow(m_cubit->state());
        });
    }
    emit cubitChanged();
}

void InMeetingScene::follow(const MeetingState &next)
{
    // The stored state moves on before any notice or signal goes out, so a change raised from a
    // slot is compared with this state and not with an older one.
    const MeetingState previous = std::exchange(m_previous, next);
    m_reactions.apply(next.reactions);
    if (lobbyGrew(previous, next))
        showNotice(lobbyNotice(LocaleChoice::instance().l10n(), int(next.lobby.size())));
    // Only the step from not left to left counts, and m_leaving is never reset, so one scene
    // starts the leave sequence at most once. `left` is emitted before the sequence starts.
    if (!previous.left && next.left && !m_leaving) {
        m_leaving = true;
        emit left();
        MeetingLeaveSequence::start(m_cubit, CallWindowScope::instance().preparerLaSortie(next.target.returnRoute));
    }
}

bool InMeetingScene::lobbyGrew(const MeetingState &previous, const MeetingState &next)
{
    // Compares ids, not sizes: going from {A, B} to {A, C} keeps two people waiting but still
    // announces C.
    for (const Person &person : next.lobby) {
        const bool known = std::any_of(previous.lobby.cbegin(), previous.lobby.cend(),
            [&person](const Person &before) { return before.id == person.id; });
        if (!known)
            return true;
    }
    return false;
}

void InMeetingScene::showNotice(const QString &text)
{
    if (text.isEmpty())
        return;
    // Restarted before the equality check, so repeating the shown text gives it a full new
    // lifetime without a change signal.
    m_noticeTimer.start();
    if (text == m_notice)
        return;
    m_notice = text;
    emit noticeTextChanged();
}

void InMeetingScene::dismissNotice()
{
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    emit noticeTextChanged();
}

void InMeetingScene::setRealtime(QObject *link)
{
    if (link == m_realtime)
        return;
    disconnect(m_outages);
    m_realtime = link;
    auto *stream = qobject_cast<StompVeskEventStream *>(link);
    if (stream) {
        m_outages = connect(stream, &StompVeskEventStream::coupures, this, &InMeetingScene::setRealtimeLost);
        // A stream may already be down when it is attached, and its signal reports only later
        // changes. The state is copied here without setRealtimeLost(), so attaching a working link
        // does not resynchronise the meeting.
        if (stream->coupe() != m_realtimeCut) {
            m_realtimeCut = stream->coupe();
            emit realtimeCutChanged();
        }
    }
    emit realtimeChanged();
}

void InMeetingScene::setRealtimeLost(bool lost)
{
    if (lost == m_realtimeCut)
        return;
    m_realtimeCut = lost;
    emit realtimeCutChanged();
    // Repeated values returned above, so this runs only when an outage ends.
    if (!lost && m_cubit)
        m_cubit->resynchroniser();
}

void InMeetingScene::drawn()
{
    if (m_cubit && !m_cubit->state().joined && !m_cubit->state().left)
        m_cubit->join();
}

bool InMeetingScene::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    emit fullScreenChanged();
    return m_fullScreen;
}

bool InMeetingScene::shortcut(int key, int modifiers)
{
    // Other modifier bits, such as the keypad's, are masked out; the four kept must be exactly
    // Ctrl+Shift, so adding Alt or Meta makes the key no shortcut.
    const auto held = Qt::KeyboardModifiers(modifiers)
        & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!m_cubit || held != (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    if (key == Qt::Key_M) {
        m_cubit->toggleMic();
        return true;
    }
    if (key == Qt::Key_O) {
        m_cubit->toggleCamera();
        return true;
    }
    return false;
}

void InMeetingScene::toggleRecording()
{
    if (m_cubit)
        answerAsNotice<RecordingOutcome>(this, m_cubit->toggleRecording(),
            [](const AppL10n &l10n, const RecordingOutcome &outcome) { return recordingNotice(l10n, outcome); });
}

void InMeetingScene::requestConsent()
{
    if (m_cubit)
        answerAsNotice<bool>(this, m_cubit->demanderLeConsentement(),
            [](const AppL10n &l10n, const bool &sent) { return consentRequestNotice(l10n, sent); });
}

void InMeetingScene::consentToRecording()
{
    if (m_cubit)
        answerAsNotice<bool>(this, m_cubit->consentToRecording(),
            [](const AppL10n &l10n, const bool &given) { return consentNotice(l10n, given); });
}

void InMeetingScene::endMeeting()
{
    // On success the holder has left, and the leave sequence follows from its state.
    if (m_cubit)
        answerAsNotice<bool>(this, m_cubit->endMeeting(),
            [](const AppL10n &l10n, const bool &ended) { return ended ? QString() : endFailedNotice(l10n); });
}

void InMeetingScene::share(const QString &sourceId)
{
    if (!m_cubit)
        return;
    // Read before the wait, so the answer is judged by the kind of meeting in which sharing was
    // asked for.
    const bool live = m_cubit->state().live;
    const std::optional<QString> source = sourceId.isEmpty() ? std::nullopt : std::optional(sourceId);
    // A demo meeting reports nothing.
    answerAsNotice<bool>(this, m_cubit->startSharing(source), [live](const AppL10n &l10n, const bool &started) {
        // The empty text makes showNotice() return early, leaving a notice already on screen
        // untouched.
        return started || !live ? QString() : shareFailedNotice(l10n);
    });
}

void InMeetingScene::shareChosenContent(bool chosen)
{
    if (chosen)
        share(QString());
}

void InMeetingScene::toggleLock()
{
    if (!m_cubit)
        return;
    // The notice needs the lock state as it is after the answer, so the holder is read inside the
    // callback. It may be gone by then, hence the QPointer; a missing holder reads as unlocked.
    const QPointer<MeetingCubit> cubit = m_cubit;
    answerAsNotice<bool>(this, m_cubit->toggleLock(), [cubit](const AppL10n &l10n, const bool &changed) {
        return lockNotice(l10n, changed, cubit && cubit->state().locked);
    });
}

void InMeetingScene::togglePanel(int panel, bool phone)
{
    // `panel` arrives from QML as a plain int, so its range is checked before the cast to the
    // enum.
    if (!m_cubit || panel < int(MeetingSidePanel::none) || panel > int(MeetingSidePanel::app))
        return;
    const auto chosen = MeetingSidePanel(panel);
    m_cubit->togglePanel(chosen);
    // Read after the toggle: the panel equals `chosen` only if the call opened it, so closing a
    // panel asks for no sheet.
    if (phone && chosen != MeetingSidePanel::none && m_cubit->state().panel == chosen)
        emit sheetWanted(panel);
}

void InMeetingScene::reportMuted(int count)
{
    showNotice(mutedNotice(LocaleChoice::instance().l10n(), count));
}

} // namespace vesk::meeting
