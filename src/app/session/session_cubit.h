#pragma once

#include "core/api/api_failure.h"
#include "core/models/chat_records.h"
#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class CustomStatusRepository;
class DirectoryCache;
class PresenceRegistry;
class Session;

// When the status message is cleared, in this order (StatusExpiry.Today in QML).
namespace StatusExpiry {
Q_NAMESPACE
QML_NAMED_ELEMENT(StatusExpiry)
enum Value { Never, OneHour, FourHours, Today, ThisWeek };
Q_ENUM_NS(Value)

// The end time of a choice made at `now`; none for Never.
std::optional<QDateTime> echeance(Value expiry, const QDateTime &now);
// The choice whose end time is nearest to `end` (earlier choices win ties); Never without one.
Value depuis(const std::optional<QDateTime> &end, const QDateTime &now);
} // namespace StatusExpiry

// The signed-in user as the screens show them.
struct SessionState {
    Q_GADGET
    QML_VALUE_TYPE(sessionState)
    Q_PROPERTY(QString userId READ userId)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(int presence READ presence)
    Q_PROPERTY(QString avatarUrl READ avatarUrl)
    Q_PROPERTY(QString email READ email)
    Q_PROPERTY(QString statusMessage MEMBER statusMessage)
    Q_PROPERTY(vesk::StatusExpiry::Value statusExpiry MEMBER statusExpiry)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage)
    Q_PROPERTY(bool statusSaving MEMBER statusSaving)
    Q_PROPERTY(bool statusSaveFailed MEMBER statusSaveFailed)
public:
    // Why the last status message change did not reach the service, in the member's language.
    Q_INVOKABLE QString statusSaveFailureText(bool french) const;

    Person user;
    QString statusMessage;
    StatusExpiry::Value statusExpiry = StatusExpiry::Never;
    // The service refused or never got the last status message change; the message shown is
    // the one the member chose, not necessarily the one others see.
    bool statusSaveFailed = false;
    // What went wrong then; none while nothing failed.
    std::optional<ApiFailureKind> statusSaveFailure;
    // The last status message change is on its way to the service.
    bool statusSaving = false;

    QString userId() const { return user.id; }
    QString name() const { return user.name; }
    int presence() const { return int(user.presence); }
    QString avatarUrl() const { return user.avatarUrl; }
    // The member's own address, or nothing: never one made up from the name.
    QString email() const { return user.email; }
    bool hasStatusMessage() const { return !statusMessage.trimmed().isEmpty(); }

    // The state of nobody signed in.
    static SessionState sansRacine();
    // The starting state for `session`: its user when a valid token is held, else nobody.
    static SessionState deSession(const Session &session);

    friend bool operator==(const SessionState &, const SessionState &) = default;
};

// The signed-in user's identity, chosen presence and status message: every choice shows at once
// and goes to the service in the background.
class SessionCubit : public Cubit<SessionState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root application")
    Q_PROPERTY(vesk::SessionState state READ state NOTIFY stateChanged)
public:
    SessionCubit(SessionState initial, PresenceRegistry *presence, CustomStatusRepository *customStatus,
        QObject *parent = nullptr);

    Q_INVOKABLE void setPresence(int status);
    void setPresenceStatus(PresenceStatus status);
    Q_INVOKABLE void setStatusMessage(const QString &text, vesk::StatusExpiry::Value expiry);
    Q_INVOKABLE void clearStatusMessage();
    // Sends the status message shown now (or its absence) again after a failed save, with the
    // end time chosen at first.
    Q_INVOKABLE void retryStatusMessage();
    QCoro::Task<> restaurerStatutPersonnalise();
    QCoro::Task<> resoudreIdentite(DirectoryCache *directory);
    void identifier(const Person &person);
    // Back to nobody, for a sign-out while the holder lives on.
    void oublier();

private:
    void poser(PresenceStatus status);
    void suivrePresenceConnue();
    QCoro::Task<> declarer(PresenceStatus status);
    // Shows `next` as being saved and sends its message (none: clears it).
    void enregistrerStatut(SessionState next);
    // Sends `message` (blank: clears it); the latest request's outcome ends the saving and tells
    // whether it failed.
    QCoro::Task<> envoyerStatut(QString message, std::optional<QDateTime> end);

    PresenceRegistry *m_presence;
    CustomStatusRepository *m_customStatus;
    PresenceStatus m_initialPresence;
    std::optional<PresenceStatus> m_lastDeclared;
    int m_declarations = 0; // declarations on their way
    quint64 m_statusRequest = 0;
    // The end time sent with the message shown now; none for a message that never expires.
    std::optional<QDateTime> m_statusEnd;
};

} // namespace vesk
