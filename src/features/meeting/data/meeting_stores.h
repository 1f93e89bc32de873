#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {
class CallsRepository;
class PreferencesStore;
} // namespace vesk

namespace vesk::meeting {

enum class MeetingAudioDevice { computer, phone, room };
enum class MeetingAudioMode { computer, phone, room, none };
// Only stored: nothing applies an effect to the camera image.
enum class MeetingBackgroundEffect { none, blur, image };

// The notes a member keeps for a meeting on this computer.
class MeetingNotesStore {
public:
    virtual ~MeetingNotesStore() = default;
    // Nothing when there are none, they are blank, or they cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString meetingId) = 0;
    // Blank notes remove the meeting's entry; a failed write is lost, never thrown.
    virtual QCoro::Task<> write(QString meetingId, QString text) = 0;

    // The process's store, a PreferencesMeetingNotesStore over the user's preferences.
    static MeetingNotesStore &instance();
    // "meeting.notes." and the meeting id percent-encoded, so that an id cannot reach into the
    // preferences file's groups ("/") or another meeting's key; letters, digits and "-" stay.
    static QString keyFor(const QString &meetingId);
};

class PreferencesMeetingNotesStore final : public MeetingNotesStore {
public:
    // `filePath` empty: the user's preferences file. The store is opened at first use and kept.
    explicit PreferencesMeetingNotesStore(QString filePath = {});
    ~PreferencesMeetingNotesStore() override;

    QCoro::Task<std::optional<QString>> read(QString meetingId) override;
    QCoro::Task<> write(QString meetingId, QString text) override;

private:
    PreferencesStore &store();

    QString m_filePath;
    std::unique_ptr<PreferencesStore> m_store;
};

// The media choices carried from one meeting to the next while the program runs; never saved.
class MeetingSessionStore {
public:
    static MeetingSessionStore &shared();

    bool micOn = true;
    bool cameraOn = false;
    MeetingAudioDevice audioDevice = MeetingAudioDevice::computer;
    MeetingBackgroundEffect backgroundEffect = MeetingBackgroundEffect::none;
    MeetingAudioMode audioMode = MeetingAudioMode::computer;

    struct Choices {
        MeetingAudioDevice audioDevice = MeetingAudioDevice::computer;
        MeetingAudioMode audioMode = MeetingAudioMode::computer;
        MeetingBackgroundEffect backgroundEffect = MeetingBackgroundEffect::none;
        bool cameraOn = false;
        bool micOn = true;
    };
    // Replaces all five at once.
    void save(const Choices &choices);
};

// The calls-log hook run when a joined meeting is left.
class CallRecorder {
public:
    explicit CallRecorder(CallsRepository &calls, std::function<QDateTime()> clock = {});

    // Whether the call went into the calls log: false for a meeting that was never joined, or
    // without the join time or the local call identifier, or when the log recorded nothing.
    QCoro::Task<bool> record(
        std::optional<QString> localCallId, std::optional<QDateTime> joinedAt, bool joined, QString meetingId);

    // "call-<microseconds now>-<meeting>", the identifier a meeting gives itself when it joins.
    QString localCallId(const QString &meetingId) const;

private:
    CallsRepository &m_calls;
    std::function<QDateTime()> m_clock;
};

} // namespace vesk::meeting
