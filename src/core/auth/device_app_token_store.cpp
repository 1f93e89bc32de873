/*
 * Keeps the device token as a JSON record in the credential store and reads it back as a
 * DeviceAppToken. A read is tried once and tells an unreadable record from an absent one. Writes,
 * removals and moves go through withRetries, which turns their exceptions into a bool after the
 * last attempt.
 */
#include "core/auth/device_app_token_store.h"

#include "core/async/unexpected_failure.h"
#include "core/platform/device_credential_store.h"
#include "core/platform/storage_failure.h"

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
    // The illisible flag is dropped here; a caller that must tell an unreadable record from none
    // uses consulter.
    co_return (co_await consulter(kKey)).record;
}

QCoro::Task<DeviceAppTokenStore::Lecture> DeviceAppTokenStore::consulter(QString key)
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(key);
    } catch (...) {
        co_return Lecture{std::nullopt, true};
    }
    if (!stored || stored->isEmpty())
        co_return Lecture{};
    // Text that does not hold a JSON object gives an empty object, so it fails the token test and
    // reads as no record, with illisible false.
    const QJsonObject record = QJsonDocument::fromJson(stored->toUtf8()).object();
    const QJsonValue token = record.value(QLatin1String("token"));
    if (!token.isString())
        co_return Lecture{};
    // A field that is missing or not a text becomes nullopt, but an empty text is kept, so users
    // of the record test for emptiness too.
    const auto optionalText = [&record](QLatin1String name) {
        const QJsonValue value = record.value(name);
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    co_return Lecture{
        DeviceAppToken{token.toString(), optionalText(QLatin1String("id")), optionalText(QLatin1String("owner"))},
        false};
}

QCoro::Task<bool> DeviceAppTokenStore::withRetries(std::function<QCoro::Task<>()> attempt)
{
    // With the default delays, failures at tried 0, 1 and 2 pause for 100, 250 and 500 ms, and a
    // failure at tried 3 answers false: four attempts at most. An empty delay list means a single
    // attempt.
    for (qsizetype tried = 0;; ++tried) {
        // C++ forbids co_await inside a handler, so the outcome is kept in a flag and the pause
        // comes after the try block.
        bool done = false;
        try {
            co_await attempt();
            done = true;
        } catch (const StorageFailure &) {
            // Busy or failing storage: tried again below.
        } catch (...) {
            logUnexpectedFailure("the device app token storage");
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

QCoro::Task<bool> DeviceAppTokenStore::ecrire(QString id, QString token, std::optional<QString> owner)
{
    QJsonObject fields{{QStringLiteral("token"), token}, {QStringLiteral("id"), id}};
    if (owner && !owner->isEmpty())
        fields.insert(QStringLiteral("owner"), *owner);
    const QString record = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    // A local, not a temporary inside co_await: g++ 12 destroys such a lambda's captures twice.
    std::function<QCoro::Task<>()> attempt = [this, record]() { return m_store.write(kKey, record); };
    co_return co_await withRetries(std::move(attempt));
}

QCoro::Task<bool> DeviceAppTokenStore::effacer(QString key)
{
    std::function<QCoro::Task<>()> attempt = [this, key]() { return m_store.remove(key); };
    co_return co_await withRetries(std::move(attempt));
}

QCoro::Task<bool> DeviceAppTokenStore::mettreDeCote()
{
    std::function<QCoro::Task<>()> attempt = [this]() { return m_store.move(kKey, kSetAsideKey); };
    co_return co_await withRetries(std::move(attempt));
}

} // namespace vesk
