/*
 * Holds the revocation queue as one JSON text, so each change reads the whole list, edits it and
 * writes it back. ajouter and retirer keep their turn at m_changes across those steps; readList
 * and ecrire do not enter the gate themselves and rely on the caller for it. readList answers
 * nullopt for an unreadable list and an empty list for an empty queue, and that difference is what
 * stops a change from overwriting entries it could not see.
 */
#include "core/auth/pending_revocations_store.h"

#include "core/platform/secure_store.h"
#include "core/platform/storage_failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vesk {

namespace {

// Both "t1" and {"id": "t1", "owner": ""} give the entry t1 without owner. An element without a
// usable id gives nullopt; readList skips it, so the next write leaves it out.
std::optional<PendingRevocation> entryFrom(const QJsonValue &element)
{
    if (element.isString() && !element.toString().isEmpty())
        return PendingRevocation{element.toString(), std::nullopt};
    const QJsonObject object = element.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    const QJsonValue owner = object.value(QLatin1String("owner"));
    return PendingRevocation{id.toString(),
        owner.isString() && !owner.toString().isEmpty() ? std::optional<QString>(owner.toString()) : std::nullopt};
}

QJsonValue toJson(const PendingRevocation &entry)
{
    // The short form depends on the owner, not on how the entry was read: {"id": "t1"} is written
    // back as "t1".
    if (!entry.owner)
        return entry.id;
    return QJsonObject{{QStringLiteral("id"), entry.id}, {QStringLiteral("owner"), *entry.owner}};
}

} // namespace

QCoro::Task<std::optional<QList<PendingRevocation>>> PendingRevocationStore::readList()
{
    std::optional<QString> stored;
    try {
        stored = co_await m_store.read(secure_keys::pendingAppTokenRevocations);
    } catch (const StorageFailure &) {
        co_return std::nullopt; // logged by the store
    }
    QList<PendingRevocation> entries;
    if (!stored || stored->isEmpty())
        co_return entries;
    // Text that is not a JSON array yields an empty list, not nullopt, so a later addition
    // replaces it.
    const QJsonArray list = QJsonDocument::fromJson(stored->toUtf8()).array();
    for (const QJsonValue &element : list) {
        if (const std::optional<PendingRevocation> entry = entryFrom(element))
            entries.append(*entry);
    }
    co_return entries;
}

QCoro::Task<QList<PendingRevocation>> PendingRevocationStore::entrees()
{
    // An unreadable list looks empty here, which suits readers; a change must start from readList
    // to see the difference.
    co_return (co_await readList()).value_or(QList<PendingRevocation>());
}

QCoro::Task<QStringList> PendingRevocationStore::lire()
{
    const QList<PendingRevocation> entries = co_await entrees();
    QStringList ids;
    for (const PendingRevocation &entry : entries)
        ids.append(entry.id);
    co_return ids;
}

QCoro::Task<> PendingRevocationStore::ajouter(QString id, std::optional<QString> owner)
{
    if (id.isEmpty())
        co_return;
    if (owner && owner->isEmpty())
        owner.reset();
    // The turn lasts until the coroutine ends, so the write below finishes before another change
    // reads the list.
    const auto turn = co_await m_changes.enter();
    std::optional<QList<PendingRevocation>> entries = co_await readList();
    if (!entries
        || std::any_of(entries->cbegin(), entries->cend(), [&id](const PendingRevocation &e) { return e.id == id; }))
        co_return;
    entries->append(PendingRevocation{id, owner});
    // With 50 entries stored, the append makes 51 and the oldest is dropped. The loop also trims a
    // longer stored list: 53 entries plus the new one take four removals.
    while (entries->size() > kLimit)
        entries->removeFirst();
    co_await ecrire(*entries);
}

QCoro::Task<> PendingRevocationStore::retirer(QString id)
{
    const auto turn = co_await m_changes.enter();
    std::optional<QList<PendingRevocation>> entries = co_await readList();
    // removeIf answers how many entries it removed; with zero the list is unchanged and the write
    // is spared.
    if (!entries || entries->removeIf([&id](const PendingRevocation &e) { return e.id == id; }) == 0)
        co_return;
    co_await ecrire(*entries);
}

QCoro::Task<> PendingRevocationStore::ecrire(QList<PendingRevocation> entries)
{
    try {
        if (entries.isEmpty()) {
            co_await m_store.remove(secure_keys::pendingAppTokenRevocations);
        } else {
            QJsonArray list;
            for (const PendingRevocation &entry : entries)
                list.append(toJson(entry));
            const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
            co_await m_store.write(secure_keys::pendingAppTokenRevocations, text);
        }
    } catch (const StorageFailure &) {
        // Logged by the store; the queue stays as it was.
    }
}

} // namespace vesk
