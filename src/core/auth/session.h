#pragma once

#include "core/auth/access_token.h"
#include "core/auth/token_store.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace vesk {

// The one place where the signed-in state of the process lives: the access token, the refresh
// token and the code of the last access-policy denial. `changed` fires when `peutReprendre`
// changes or the denial code changes; a token replacing a still valid one notifies nobody.
class Session : public QObject, public TokenStore {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the container")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool peutReprendre READ peutReprendre NOTIFY changed)
    Q_PROPERTY(QString refusPolitique READ refusPolitiqueText NOTIFY changed)
public:
    using TokenCallback = std::function<void(const std::optional<QString> &)>;

    explicit Session(
        TokenCallback onRefreshTokenChanged = {}, TokenCallback onAccessTokenChanged = {}, QObject *parent = nullptr);

    std::optional<AccessToken> token() const { return m_token; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    std::optional<QString> refusPolitique() const { return m_refusPolitique; }
    QString refusPolitiqueText() const { return m_refusPolitique.value_or(QString()); }

    std::optional<QString> accessToken() const override;
    // The signed-in member's identifier, "" while nobody is signed in. Objects that recognise
    // the member's own items read it when they use it: members change while they live.
    QString userId() const { return m_token ? m_token->userId : QString(); }
    bool isOpen() const;
    bool peutReprendre() const;
    // Resumable, but without a usable access token (none, or an expired one).
    bool attendUnRenouvellement() const override;
    // Changes at every close: work started before a sign-out compares it when it completes and
    // drops its result, so nothing of the previous member comes back.
    quint64 generation() const { return m_generation; }

    bool open(const QString &rawAccessToken);
    bool openWith(const QString &rawAccessToken, const std::optional<QString> &refreshToken);
    // Takes over a refresh token read back from storage, without persisting it again.
    void adopterRenouvellement(const QString &refreshToken);
    void close();
    void signalerRefusPolitique(const QString &code);
    Q_INVOKABLE void effacerRefusPolitique();

signals:
    void changed();
    // A usable access token is open where there was none (sign-in, renewal, restoration):
    // `changed` alone does not say it when the session was already resumable.
    void ouverte();

private:
    void notifyIfResumabilityChanged(bool before);

    std::optional<AccessToken> m_token;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_refusPolitique;
    quint64 m_generation = 0;
    TokenCallback m_onRefreshTokenChanged;
    TokenCallback m_onAccessTokenChanged;
};

} // namespace vesk
