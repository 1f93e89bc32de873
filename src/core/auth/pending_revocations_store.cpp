#include "core/auth/pending_revocations_store.h"

#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk {

QCoro::Task<std::optional<QStringList>> PendingRevocationStore::readList()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(secure_keys::pendingAppTokenRevocations);
    } catch (const StorageFailure &) {
        co_return std::nullopt; // logged by the store
    }
    QStringList ids;
    if (!stored || stored->isEmpty())
        co_return ids;
    const QJsonArray list = QJsonDocument::fromJson(stored->toUtf8()).array();
    for (const QJsonValue &element : list) {
        if (element.isString() && !element.toString().isEmpty())
            ids.append(element.toString());
    }
    co_return ids;
}

QCoro::Task<QStringList> PendingRevocationStore::lire()
{
    co_return (co_await readList()).value_or(QStringList());
}

QCoro::Task<> PendingRevocationStore::ajouter(QString id)
{
    if (id.isEmpty())
        co_return;
    const auto turn = co_await m_changes.enter();
    std::optional<QStringList> ids = co_await readList();
    if (!ids || ids->contains(id))
        co_return;
    ids->append(id);
    while (ids->size() > kLimit)
        ids->removeFirst();
    co_await ecrire(*ids);
}

QCoro::Task<> PendingRevocationStore::retirer(QString id)
{
    const auto turn = co_await m_changes.enter();
    std::optional<QStringList> ids = co_await readList();
    if (!ids || ids->removeAll(id) == 0)
        co_return;
    co_await ecrire(*ids);
}

QCoro::Task<> PendingRevocationStore::ecrire(QStringList ids)
{
    try {
        if (ids.isEmpty())
            co_await m_store.remove(secure_keys::pendingAppTokenRevocations);
        else
            co_await m_store.write(secure_keys::pendingAppTokenRevocations,
                QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact)));
    } catch (const StorageFailure &) {
        // Logged by the store; the queue stays as it was.
    }
}

} // namespace vesk
