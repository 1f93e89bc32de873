#include "core/auth/device_app_token_store.h"

#include "core/platform/device_credential_store.h"

#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace vesk {

DeviceAppTokenStore::DeviceAppTokenStore(DeviceCredentialStore &store, QList<std::chrono::milliseconds> retryDelays)
    : m_store(store), m_retryDelays(std::move(retryDelays))
{
}

QCoro::Task<std::optional<DeviceAppToken>> DeviceAppTokenStore::lire()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(kKey);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    const QJsonObject record = QJsonDocument::fromJson(stored->toUtf8()).object();
    const QJsonValue token = record.value(QLatin1String("token"));
    if (!token.isString())
        co_return std::nullopt;
    const QJsonValue id = record.value(QLatin1String("id"));
    co_return DeviceAppToken{token.toString(), id.isString() ? std::optional<QString>(id.toString()) : std::nullopt};
}

QCoro::Task<bool> DeviceAppTokenStore::withRetries(std::function<QCoro::Task<>()> attempt)
{
    for (qsizetype tried = 0;; ++tried) {
        bool done = false;
        try {
            co_await attempt();
            done = true;
        } catch (...) {
        }
        if (done)
            co_return true;
        if (tried >= m_retryDelays.size())
            co_return false;
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(m_retryDelays.at(tried));
        co_await pause;
    }
}

QCoro::Task<bool> DeviceAppTokenStore::ecrire(QString id, QString token)
{
    const QString record = QString::fromUtf8(QJsonDocument(
        QJsonObject{{QStringLiteral("token"), token},
            {QStringLiteral("id"), id}}).toJson(QJsonDocument::Compact));
    // A local, not a temporary inside co_await: g++ 12 destroys such a lambda's captures twice.
    std::function<QCoro::Task<>()> attempt = [this, record]() { return m_store.write(kKey, record); };
    co_return co_await withRetries(std::move(attempt));
}

QCoro::Task<bool> DeviceAppTokenStore::effacer()
{
    co_return co_await withRetries([this]() { return m_store.remove(kKey); });
}

} // namespace vesk
