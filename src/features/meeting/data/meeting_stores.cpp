/*
 * Keeps a member's meeting notes in the preferences file, carries the media choices from meeting
 * to meeting in memory, and passes left calls to the calls log. What is thrown inside read, write
 * or record is caught there, so a failure reaches the caller as no text, as false, or not at all.
 * The notes store and the session store each offer one shared instance, made at first use.
 */
#include "meeting_stores.h"

#include "core/async/unexpected_failure.h"
#include "core/platform/preferences_store.h"
#include "features/calls/data/calls_repository.h"

#include <QUrl>

namespace vesk::meeting {

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString MeetingNotesStore::keyFor(const QString &meetingId)
{
    // QUrl keeps ".", "_" and "~" as they are: encode them too, "." being the key's own separator.
    const QByteArray encoded = QUrl::toPercentEncoding(meetingId, QByteArray(), QByteArrayLiteral("._~"));
    // For example, "a.b/c" becomes "meeting.notes.a%2Eb%2Fc".
    return QStringLiteral("meeting.notes.") + QString::fromLatin1(encoded);
}

MeetingNotesStore &MeetingNotesStore::instance()
{
    static PreferencesMeetingNotesStore store;
    return store;
}

PreferencesMeetingNotesStore::PreferencesMeetingNotesStore(QString filePath) : m_filePath(std::move(filePath)) { }

PreferencesMeetingNotesStore::~PreferencesMeetingNotesStore() = default;

PreferencesStore &PreferencesMeetingNotesStore::store()
{
    // Opening the store here, not in the constructor, keeps a throwing open inside the try blocks
    // of read and write.
    if (!m_store)
        m_store = std::make_unique<PreferencesStore>(m_filePath);
    return *m_store;
}

QCoro::Task<std::optional<QString>> PreferencesMeetingNotesStore::read(QString meetingId)
{
    try {
        const std::optional<QString> text = store().readText(keyFor(meetingId));
        if (!text || blank(*text))
            co_return std::nullopt;
        // The text goes back untrimmed; trimming only decides whether there is any.
        co_return text;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> PreferencesMeetingNotesStore::write(QString meetingId, QString text)
{
    try {
        if (blank(text))
            store().remove(keyFor(meetingId));
        else
            store().writeText(keyFor(meetingId), text);
    } catch (...) {
        // The preferences file reports its own failures by value: nothing is expected here.
        logUnexpectedFailure("the meeting notes write");
    }
    // With nothing awaited above, this is what makes the function a coroutine.
    co_return;
}

MeetingSessionStore &MeetingSessionStore::shared()
{
    static MeetingSessionStore store;
    return store;
}

// A field added to Choices must be copied here too, or it keeps its old value.
void MeetingSessionStore::save(const Choices &choices)
{
    audioDevice = choices.audioDevice;
    audioMode = choices.audioMode;
    backgroundEffect = choices.backgroundEffect;
    cameraOn = choices.cameraOn;
    micOn = choices.micOn;
}

CallRecorder::CallRecorder(CallsRepository &calls, std::function<QDateTime()> clock)
    : m_calls(calls), m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

QString CallRecorder::localCallId(const QString &meetingId) const
{
    // A clock at 1700000000123 ms gives 1700000000123000, so the precision stays at milliseconds.
    // The meeting id is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("call-%1-%2").arg(m_clock().toMSecsSinceEpoch() * 1000).arg(meetingId);
}

QCoro::Task<bool> CallRecorder::record(
    std::optional<QString> localCallId, std::optional<QDateTime> joinedAt, bool joined, QString meetingId)
{
    if (!joined || !localCallId || !joinedAt)
        co_return false;
    try {
        co_return co_await m_calls.record(*localCallId, *joinedAt, meetingId);
    } catch (...) {
        co_return false;
    }
}

} // namespace vesk::meeting
