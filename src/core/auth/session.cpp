/*
 * Holds the tokens and reports on them in two ways: the callbacks given at construction receive
 * the token values, while the signals only say that the state moved. Token changes take the
 * resumability beforehand and hand it to notifyIfResumabilityChanged afterwards, so a renewal of a
 * valid token stays quiet. openWith builds on open, and close drops both tokens and the denial
 * code.
 */
#include "core/auth/session.h"

namespace vesk {

Session::Session(TokenCallback onRefreshTokenChanged, TokenCallback onAccessTokenChanged, QObject *parent)
    : QObject(parent),
      m_onRefreshTokenChanged(std::move(onRefreshTokenChanged)),
      m_onAccessTokenChanged(std::move(onAccessTokenChanged))
{
}

std::optional<QString> Session::accessToken() const
{
    return m_token ? std::optional<QString>(m_token->raw) : std::nullopt;
}

bool Session::isOpen() const
{
    return m_token && !m_token->isExpired();
}

bool Session::peutReprendre() const
{
    return isOpen() || (m_refreshToken && !m_refreshToken->isEmpty());
}

bool Session::attendUnRenouvellement() const
{
    return !isOpen() && m_refreshToken && !m_refreshToken->isEmpty();
}

void Session::notifyIfResumabilityChanged(bool before)
{
    if (peutReprendre() != before)
        emit changed();
}

bool Session::open(const QString &rawAccessToken)
{
    // Text that does not parse leaves the session exactly as it was.
    const std::optional<AccessToken> parsed = AccessToken::parse(rawAccessToken);
    if (!parsed)
        return false;
    const bool before = peutReprendre();
    // An expired token counts as not open, so replacing it with a valid one emits ouverte, while
    // opening a token that is itself expired does not.
    const bool wasOpen = isOpen();
    const std::optional<QString> previous = accessToken();
    m_token = parsed;
    if (m_refusPolitique) {
        m_refusPolitique.reset();
        emit changed();
    }
    // Opening the same text again does not call the callback.
    if (previous != rawAccessToken && m_onAccessTokenChanged)
        m_onAccessTokenChanged(rawAccessToken);
    notifyIfResumabilityChanged(before);
    if (!wasOpen && isOpen())
        emit ouverte();
    return true;
}

bool Session::openWith(const QString &rawAccessToken, const std::optional<QString> &refreshToken)
{
    if (!open(rawAccessToken))
        return false;
    // An absent, empty or unchanged refresh token keeps the one held, and nothing is passed on for
    // storage.
    if (refreshToken && !refreshToken->isEmpty() && refreshToken != m_refreshToken) {
        const bool before = peutReprendre();
        m_refreshToken = refreshToken;
        if (m_onRefreshTokenChanged)
            m_onRefreshTokenChanged(refreshToken);
        notifyIfResumabilityChanged(before);
    }
    return true;
}

void Session::adopterRenouvellement(const QString &refreshToken)
{
    if (refreshToken.isEmpty())
        return;
    const bool before = peutReprendre();
    m_refreshToken = refreshToken;
    notifyIfResumabilityChanged(before);
}

void Session::close()
{
    const bool before = peutReprendre();
    const bool hadToken = m_token.has_value();
    const bool hadRefreshToken = m_refreshToken.has_value();
    // Raised before the callbacks, so code they run already sees the new generation.
    ++m_generation;
    m_token.reset();
    m_refusPolitique.reset();
    if (hadToken && m_onAccessTokenChanged)
        m_onAccessTokenChanged(std::nullopt);
    if (hadRefreshToken) {
        m_refreshToken.reset();
        if (m_onRefreshTokenChanged)
            m_onRefreshTokenChanged(std::nullopt);
    }
    notifyIfResumabilityChanged(before);
}

void Session::signalerRefusPolitique(const QString &code)
{
    if (code.isEmpty() || m_refusPolitique == code)
        return;
    m_refusPolitique = code;
    emit changed();
}

void Session::effacerRefusPolitique()
{
    if (!m_refusPolitique)
        return;
    m_refusPolitique.reset();
    emit changed();
}

} // namespace vesk
