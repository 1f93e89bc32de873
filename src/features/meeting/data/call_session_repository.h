#pragma once

#include "call_media_ticket.h"
#include "core/api/api_failure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace vesk {
class ApiClient;
}

namespace vesk::meeting {

// A channel's running call.
struct ActiveCall {
    std::optional<QDateTime> startedAt;
    QString id; // never empty
    bool locked = false;
    std::optional<QString> spotlightUserId;
    friend bool operator==(const ActiveCall &, const ActiveCall &) = default;
};

struct CallSnapshot {
    bool recordingEnabled = false;
    std::optional<QString> spotlightUserId;
    friend bool operator==(const CallSnapshot &, const CallSnapshot &) = default;
};

struct CallRosterEntry {
    bool raiseHand = false;
    bool hasMediaState = false;
    QString userId;
    std::optional<QString> displayName;
    QString role; // "HOST", "CO_ORGANIZER", ... as the service says it
    bool present = true;
    bool audioMuted = false;
    bool videoOff = false;
    bool screenSharing = false;
    friend bool operator==(const CallRosterEntry &, const CallRosterEntry &) = default;
};

struct CallBan {
    QString userId;
    friend bool operator==(const CallBan &, const CallBan &) = default;
};

struct CallRecording {
    QString id;
    QString status; // upper case
    std::optional<qint64> durationSeconds;
    std::optional<QString> sharedMessageId;

    bool enCours() const { return status == QLatin1String("RECORDING"); }
    bool enPause() const { return status == QLatin1String("PAUSED"); }
    bool pret() const { return status == QLatin1String("READY") || status == QLatin1String("STORED"); }
    bool conserve() const { return status == QLatin1String("STORED"); }
    bool partage() const { return sharedMessageId && !sharedMessageId->isEmpty(); }
    friend bool operator==(const CallRecording &, const CallRecording &) = default;
};

// What starting a recording gave: its identifier, or the service's refusal, or neither (the
// service took it without naming it).
struct RecordingStart {
    std::optional<QString> id;
    std::optional<ApiFailure> failure;

    bool dejaEnCours() const { return failure && failure->code() == QStringLiteral("RECORDING_ALREADY_ACTIVE"); }
    bool consentementRequis() const
    {
        return failure && failure->code() == QStringLiteral("RECORDING_CONSENT_REQUIRED");
    }
};

struct CallAttendanceEntry {
    QString userId;
    std::optional<QString> displayName;
    QString role;
    std::optional<qint64> durationSeconds;
    friend bool operator==(const CallAttendanceEntry &, const CallAttendanceEntry &) = default;
};

// The readers of the call service's answers; they never throw.
namespace calls {
std::optional<CallMediaTicket> ticketFrom(const QJsonObject &answer);
std::optional<ActiveCall> activeCallFrom(const QJsonObject &answer);
CallSnapshot snapshotFrom(const QJsonObject &answer);
std::optional<CallRosterEntry> rosterEntryFrom(const QJsonObject &entry);
std::optional<CallRecording> recordingFrom(const QJsonObject &entry);
CallAttendanceEntry attendanceEntryFrom(const QJsonObject &entry);
} // namespace calls

// The REST side of a call: set-up, join tickets, leaving, and every in-call action. Service
// failures never reach the caller: each operation answers its neutral result instead (nothing,
// false, an empty list, or a RecordingStart carrying the failure).
class CallSessionRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<QString>> start(QString channelId, bool video) = 0;
    virtual QCoro::Task<std::optional<ActiveCall>> active(QString channelId) = 0;
    virtual QCoro::Task<std::optional<CallMediaTicket>> join(QString callId) = 0;
    virtual QCoro::Task<std::optional<CallMediaTicket>> refreshCredentials(QString callId) = 0;
    virtual QCoro::Task<> leave(QString callId) = 0;
    virtual QCoro::Task<> decline(QString callId) = 0;
    virtual QCoro::Task<bool> endCall(QString callId) = 0;
    virtual QCoro::Task<std::optional<CallSnapshot>> fetchSnapshot(QString callId) = 0;
    virtual QCoro::Task<QList<CallRosterEntry>> roster(QString callId) = 0;

    virtual QCoro::Task<bool> muteParticipant(QString callId, QString userId) = 0;
    virtual QCoro::Task<bool> unmuteParticipant(QString callId, QString userId) = 0;
    virtual QCoro::Task<bool> kickParticipant(QString callId, QString userId) = 0;
    virtual QCoro::Task<bool> setParticipantRole(QString callId, QString userId, QString role) = 0;
    // Without a user the spotlight is cleared.
    virtual QCoro::Task<bool> spotlightParticipant(QString callId, std::optional<QString> userId) = 0;
    virtual QCoro::Task<bool> setLocked(QString callId, bool locked) = 0;
    virtual QCoro::Task<bool> liftBan(QString callId, QString userId) = 0;
    // Nothing (not an empty list) when the bans could not be read.
    virtual QCoro::Task<std::optional<QList<CallBan>>> listBans(QString callId) = 0;

    // The new state of the hand.
    virtual QCoro::Task<std::optional<bool>> toggleRaiseHand(QString callId) = 0;
    virtual QCoro::Task<bool> react(QString callId, QString emoji) = 0;
    // How many people were rung.
    virtual QCoro::Task<std::optional<qint64>> ring(QString callId, QStringList userIds) = 0;

    virtual QCoro::Task<QList<CallRecording>> listRecordings(QString callId) = 0;
    virtual QCoro::Task<RecordingStart> startRecording(QString callId) = 0;
    virtual QCoro::Task<bool> stopRecording(QString callId, QString recordingId) = 0;
    virtual QCoro::Task<bool> deleteRecording(QString callId, QString recordingId) = 0;
    virtual QCoro::Task<bool> storeRecording(QString callId, QString recordingId) = 0;
    virtual QCoro::Task<bool> shareRecording(QString callId, QString recordingId) = 0;
    virtual QCoro::Task<bool> requestRecordingConsent(QString callId) = 0;
    virtual QCoro::Task<bool> consentToRecording(QString callId) = 0;

    virtual QCoro::Task<std::optional<QList<CallAttendanceEntry>>> attendanceReport(QString callId) = 0;
    virtual QCoro::Task<std::optional<QString>> attendanceReportCsv(QString callId) = 0;
};

// The call service over the main API client. A call is addressed by its channel until it exists
// (/channels/{c}/calls...), then by its identifier (/calls/{id}/...); every identifier is one
// encoded path segment, and an empty one fails the operation without a request.
class RemoteCallSessionRepository final : public CallSessionRepository {
    Q_OBJECT
public:
    explicit RemoteCallSessionRepository(ApiClient &api, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> start(QString channelId, bool video) override;
    QCoro::Task<std::optional<ActiveCall>> active(QString channelId) override;
    QCoro::Task<std::optional<CallMediaTicket>> join(QString callId) override;
    QCoro::Task<std::optional<CallMediaTicket>> refreshCredentials(QString callId) override;
    QCoro::Task<> leave(QString callId) override;
    QCoro::Task<> decline(QString callId) override;
    QCoro::Task<bool> endCall(QString callId) override;
    QCoro::Task<std::optional<CallSnapshot>> fetchSnapshot(QString callId) override;
    QCoro::Task<QList<CallRosterEntry>> roster(QString callId) override;

    QCoro::Task<bool> muteParticipant(QString callId, QString userId) override;
    QCoro::Task<bool> unmuteParticipant(QString callId, QString userId) override;
    QCoro::Task<bool> kickParticipant(QString callId, QString userId) override;
    QCoro::Task<bool> setParticipantRole(QString callId, QString userId, QString role) override;
    QCoro::Task<bool> spotlightParticipant(QString callId, std::optional<QString> userId) override;
    QCoro::Task<bool> setLocked(QString callId, bool locked) override;
    QCoro::Task<bool> liftBan(QString callId, QString userId) override;
    QCoro::Task<std::optional<QList<CallBan>>> listBans(QString callId) override;

    QCoro::Task<std::optional<bool>> toggleRaiseHand(QString callId) override;
    QCoro::Task<bool> react(QString callId, QString emoji) override;
    QCoro::Task<std::optional<qint64>> ring(QString callId, QStringList userIds) override;

    QCoro::Task<QList<CallRecording>> listRecordings(QString callId) override;
    QCoro::Task<RecordingStart> startRecording(QString callId) override;
    QCoro::Task<bool> stopRecording(QString callId, QString recordingId) override;
    QCoro::Task<bool> deleteRecording(QString callId, QString recordingId) override;
    QCoro::Task<bool> storeRecording(QString callId, QString recordingId) override;
    QCoro::Task<bool> shareRecording(QString callId, QString recordingId) override;
    QCoro::Task<bool> requestRecordingConsent(QString callId) override;
    QCoro::Task<bool> consentToRecording(QString callId) override;

    QCoro::Task<std::optional<QList<CallAttendanceEntry>>> attendanceReport(QString callId) override;
    QCoro::Task<std::optional<QString>> attendanceReportCsv(QString callId) override;

private:
    QCoro::Task<std::optional<CallMediaTicket>> billet(QString action, QString callId);
    // POST {} (or DELETE) to a path built from its identifiers; true on success.
    QCoro::Task<bool> moderer(QString pattern, QStringList identifiers, bool supprimer = false);
    QCoro::Task<bool> gesteEnregistrement(QString callId, QString recordingId, QString action);

    ApiClient &m_api;
};

} // namespace vesk::meeting
