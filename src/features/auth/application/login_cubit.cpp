/*
 * Runs one sign-in attempt at a time and publishes its progress as successive LoginState values.
 * An attempt passes the local checks, goes to Submitting, waits for the repository, then ends in
 * Failed or in Succeeded once the session has accepted the tokens. Each emitted state is built
 * whole, so a fault or refusal from an earlier attempt does not linger; only mfaStep is carried
 * over on purpose.
 */
#include "features/auth/application/login_cubit.h"

#include "core/api/api_failure.h"
#include "core/auth/session.h"
#include "features/auth/data/auth_repository.h"

#include <QRegularExpression>

namespace vesk {

using Fault = LoginTypes::Fault;
using Refusal = LoginTypes::Refusal;
using Status = LoginTypes::Status;

// Returns the first fault only, in the order address, password, code. The password is not trimmed,
// as its spaces count; lengths 8 and 128 are both accepted, 7 and 129 are not.
std::optional<Fault> LoginFormLimits::faute(const QString &email, const QString &password, const QString &code)
{
    static const QRegularExpression emailPattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!emailPattern.match(email.trimmed()).hasMatch())
        return Fault::Email;
    if (password.size() < 8 || password.size() > 128)
        return Fault::Password;
    const QString trimmedCode = code.trimmed();
    // An empty code is fine, because the service asks for one only when it needs it.
    if (!trimmedCode.isEmpty() && !sixDigits.match(trimmedCode).hasMatch())
        return Fault::MfaCode;
    return std::nullopt;
}

LoginCubit::LoginCubit(AuthRepository *repository, Session *session, QObject *parent)
    : Cubit<LoginState>(LoginState{}, parent), m_repository(repository), m_session(session)
{
}

void LoginCubit::submit(const QString &email, const QString &password, const QString &code)
{
    // The task is not awaited: the attempt runs on by itself and its outcome is seen only through
    // the state.
    submitAttempt(email, password, code);
}

// The texts are taken by value so that the coroutine owns them while suspended, after the caller's
// strings may be gone.
QCoro::Task<> LoginCubit::submitAttempt(QString email, QString password, QString code)
{
    // A second press during an attempt is dropped, so two answers cannot compete for the state.
    if (state().status == Status::Submitting)
        co_return;
    const bool mfaStep = state().mfaStep;
    if (!m_repository) {
        emitState(LoginState{Status::Failed, std::nullopt, Refusal::Unavailable, std::nullopt, std::nullopt, mfaStep});
        co_return;
    }
    if (const auto fault = LoginFormLimits::faute(email, password, code)) {
        emitState(LoginState{Status::Failed, fault, std::nullopt, std::nullopt, std::nullopt, mfaStep});
        co_return;
    }
    emitState(LoginState{Status::Submitting, std::nullopt, std::nullopt, std::nullopt, std::nullopt, mfaStep});

    // The cubit can be destroyed while the answer is awaited. After the wait, no member may be
    // touched until the guard has said it is still alive.
    const LifetimeGuard guard(this);
    std::optional<ApiFailure> failure;
    std::optional<AuthCredentials> credentials;
    try {
        credentials = co_await m_repository->login(email, password, code);
    } catch (const ApiFailure &refused) {
        failure = refused;
    }
    if (!guard.alive())
        co_return;

    if (failure) {
        const Refusal refusal = refusDe(*failure);
        // Once a code has been asked for, mfaStep stays true through later failures, such as a
        // network error, so the code step is not lost; only success clears it.
        const bool asksForCode = refusal == Refusal::MfaRequired || refusal == Refusal::MfaInvalid;
        std::optional<std::chrono::milliseconds> retryAfter;
        if (failure->retryAfter())
            retryAfter = std::chrono::duration_cast<std::chrono::milliseconds>(*failure->retryAfter());
        emitState(LoginState{
            Status::Failed, std::nullopt, refusal, failure->message(), retryAfter, state().mfaStep || asksForCode});
        co_return;
    }
    // The attempt succeeds only if the session opens with the tokens. With no session this step is
    // skipped.
    if (m_session && !m_session->openWith(credentials->accessToken, credentials->refreshToken)) {
        emitState(
            LoginState{Status::Failed, std::nullopt, Refusal::Unknown, std::nullopt, std::nullopt, state().mfaStep});
        co_return;
    }
    emitState(LoginState{Status::Succeeded, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false});
}

Refusal LoginCubit::refusDe(const ApiFailure &failure)
{
    static const QHash<QString, Refusal> byCode{
        {QStringLiteral("mfa_required"), Refusal::MfaRequired},
        {QStringLiteral("mfa_invalid"), Refusal::MfaInvalid},
        {QStringLiteral("email_not_verified"), Refusal::EmailNotVerified},
        {QStringLiteral("access_policy_denied"), Refusal::PolicyDenied},
        {QStringLiteral("mfa_enrollment_required"), Refusal::PolicyDenied},
        {QStringLiteral("not_a_member"), Refusal::PolicyDenied},
        {QStringLiteral("invalid_credentials"), Refusal::InvalidCredentials},
    };
    // The service's code is more precise than the kind, so it wins: an unauthorized failure with
    // mfa_required gives MfaRequired, not InvalidCredentials. An unlisted code falls through to
    // the kind.
    if (failure.code() && byCode.contains(*failure.code()))
        return byCode.value(*failure.code());
    switch (failure.kind()) {
    case ApiFailureKind::network:
    case ApiFailureKind::timeout: return Refusal::Network;
    case ApiFailureKind::rateLimited: return Refusal::RateLimited;
    case ApiFailureKind::server: return Refusal::Server;
    case ApiFailureKind::unauthorized:
        // A 403 means the sign-in was understood but forbidden, so blaming the password would
        // mislead.
        return failure.statusCode() == 403 ? Refusal::PolicyDenied : Refusal::InvalidCredentials;
    default: return Refusal::Unknown;
    }
}

} // namespace vesk
