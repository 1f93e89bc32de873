#pragma once

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace vesk {

class ApiFailure;
class AuthRepository;
class Session;

// Enumerations QML reads by name (LoginTypes.Failed, LoginTypes.MfaRequired, ...).
namespace LoginTypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(LoginTypes)
enum class Status { Idle, Submitting, Succeeded, Failed };
Q_ENUM_NS(Status)
enum class Fault { NoFault = -1, Email, Password, MfaCode };
Q_ENUM_NS(Fault)
enum class Refusal {
    NoRefusal = -1,
    InvalidCredentials,
    MfaRequired,
    MfaInvalid,
    EmailNotVerified,
    PolicyDenied,
    RateLimited,
    Server,
    Network,
    Unavailable,
    Unknown,
};
Q_ENUM_NS(Refusal)
} // namespace LoginTypes

// The sign-in form's state. The password and the code are never kept here.
struct LoginState {
    Q_GADGET
    QML_VALUE_TYPE(loginState)
    Q_PROPERTY(vesk::LoginTypes::Status status MEMBER status)
    Q_PROPERTY(vesk::LoginTypes::Fault fault READ faultValue)
    Q_PROPERTY(vesk::LoginTypes::Refusal refusal READ refusalValue)
    Q_PROPERTY(QString message READ messageText)
    Q_PROPERTY(int retryAfterSeconds READ retryAfterSeconds)
    Q_PROPERTY(bool mfaStep MEMBER mfaStep)
    Q_PROPERTY(bool submitting READ submitting)
    Q_PROPERTY(bool failed READ failed)
public:
    LoginTypes::Status status = LoginTypes::Status::Idle;
    std::optional<LoginTypes::Fault> fault;
    std::optional<LoginTypes::Refusal> refusal;
    std::optional<QString> message;
    std::optional<std::chrono::milliseconds> retryAfter;
    bool mfaStep = false;

    LoginTypes::Fault faultValue() const { return fault.value_or(LoginTypes::Fault::NoFault); }
    LoginTypes::Refusal refusalValue() const { return refusal.value_or(LoginTypes::Refusal::NoRefusal); }
    QString messageText() const { return message.value_or(QString()); }
    bool submitting() const { return status == LoginTypes::Status::Submitting; }
    bool failed() const { return status == LoginTypes::Status::Failed; }
    // Whole seconds, the fraction dropped; -1 without a delay.
    int retryAfterSeconds() const { return retryAfter ? int(retryAfter->count() / 1000) : -1; }

    friend bool operator==(const LoginState &, const LoginState &) = default;
};

// Local checks of the form, before anything is sent.
struct LoginFormLimits {
    static std::optional<LoginTypes::Fault> faute(const QString &email, const QString &password, const QString &code);
};

// The logic behind the sign-in page: validates, asks for tokens, opens the session, and words
// every refusal as one reason of a fixed set.
class LoginCubit : public Cubit<LoginState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in page's controller")
    Q_PROPERTY(vesk::LoginState state READ state NOTIFY stateChanged)
public:
    // Either may be absent: without a repository every attempt is `Unavailable`.
    LoginCubit(AuthRepository *repository, Session *session, QObject *parent = nullptr);

    Q_INVOKABLE void submit(const QString &email, const QString &password, const QString &code);
    QCoro::Task<> submitAttempt(QString email, QString password, QString code);

    static LoginTypes::Refusal refusDe(const ApiFailure &failure);

private:
    AuthRepository *m_repository;
    Session *m_session;
};

} // namespace vesk
