/*
 * Serves people from memory and asks the repository only for the identifiers it lacks. ensure
 * hands those to resoudre, which runs on its own, stores the answer and then completes the shared
 * Resolution that callers wait on. Search results go through the same store, so a person found by
 * a search needs no later lookup. vider raises m_generation, and an answer to a request begun
 * under an older number no longer enters the cache.
 */
#include "features/common/data/directory_cache.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/common/data/directory_repository.h"

#include <QSet>

namespace vesk {

DirectoryCache::DirectoryCache(DirectoryRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

DirectoryCache::~DirectoryCache() = default;

std::optional<Person> DirectoryCache::operator[](const QString &userId) const
{
    const auto found = m_persons.constFind(userId);
    if (found == m_persons.constEnd())
        return std::nullopt;
    return found.value();
}

QCoro::Task<QHash<QString, Person>> DirectoryCache::ensure(QStringList userIds)
{
    QStringList unknown;
    // Keeps an identifier given twice from being sent twice: for "a", "b", "a" with "b" cached,
    // only one "a" goes out.
    QSet<QString> seen;
    for (const QString &id : std::as_const(userIds)) {
        if (id.isEmpty() || m_persons.contains(id) || m_inFlight.contains(id) || seen.contains(id))
            continue;
        seen.insert(id);
        unknown.append(id);
    }
    if (!unknown.isEmpty()) {
        auto resolution = std::make_shared<Resolution>();
        // Registered before resoudre starts, because a QCoro task runs at once up to its first
        // suspension. Were it to finish there, entries added afterwards would never be removed,
        // and later calls would not ask for these people again.
        for (const QString &id : std::as_const(unknown))
            m_inFlight.insert(id, resolution);
        resoudre(unknown, resolution, m_generation);
    }

    // Ours and those other callers started for the same people.
    QList<std::shared_ptr<Resolution>> pending;
    for (const QString &id : std::as_const(userIds)) {
        const std::shared_ptr<Resolution> resolution = m_inFlight.value(id);
        if (resolution && !pending.contains(resolution))
            pending.append(resolution);
    }
    const LifetimeGuard guard(this);
    // Each resolution wakes each of its callers once, however many end in the same turn.
    for (const std::shared_ptr<Resolution> &resolution : std::as_const(pending)) {
        // The pending list owns its resolutions, so clearing m_inFlight in vider does not destroy
        // one that is still awaited.
        co_await resolution->done.wait();
        if (!guard.alive())
            co_return {};
    }

    // Read only after the waits, so people forgotten meanwhile by vider are absent even if they
    // were cached when the call began.
    QHash<QString, Person> known;
    for (const QString &id : std::as_const(userIds)) {
        const auto found = m_persons.constFind(id);
        if (found != m_persons.constEnd())
            known.insert(id, found.value());
    }
    co_return known;
}

QCoro::Task<> DirectoryCache::resoudre(QStringList userIds, std::shared_ptr<Resolution> resolution, quint64 generation)
{
    const LifetimeGuard guard(this);
    QHash<QString, Person> found;
    try {
        found = co_await m_repository.resolve(userIds);
    } catch (...) {
        // The identifiers stay unknown; the next ensure asks for them again.
    }
    // After vider, m_inFlight may already hold newer resolutions for the same identifiers, so an
    // outdated answer touches neither map.
    if (guard.alive() && generation == m_generation) {
        // Stored before the resolution completes, since woken callers read their people from
        // m_persons.
        store(found.values());
        for (const QString &id : std::as_const(userIds)) {
            if (m_inFlight.value(id) == resolution)
                m_inFlight.remove(id);
        }
    }
    // Also when the cache is gone: its callers then end with nothing instead of waiting forever.
    resolution->done.complete();
}

QCoro::Task<QList<Person>> DirectoryCache::searchOrFail(QString query, int limit)
{
    const LifetimeGuard guard(this);
    const quint64 generation = m_generation;
    QList<Person> found;
    try {
        found = co_await m_repository.search(query, limit);
    } catch (const ApiFailure &) {
        throw;
    } catch (const std::exception &error) {
        throw ApiFailure(ApiFailureKind::malformed).withCause(QString::fromUtf8(error.what()));
    }
    // The caller gets its results even when vider ran meanwhile; only the caching is skipped.
    if (guard.alive() && generation == m_generation)
        store(found);
    co_return found;
}

QCoro::Task<QList<Person>> DirectoryCache::search(QString query, int limit)
{
    try {
        co_return co_await searchOrFail(query, limit);
    } catch (...) {
        co_return QList<Person>();
    }
}

void DirectoryCache::vider()
{
    // Done before the early return, since requests may be under way while no person is cached yet.
    ++m_generation;
    m_inFlight.clear();
    if (m_persons.isEmpty())
        return;
    m_persons.clear();
    emit peopleChanged();
}

void DirectoryCache::store(const QList<Person> &persons)
{
    // One signal covers the whole list: with one new, one changed and one equal person it is
    // emitted once, and with only equal ones not at all.
    bool changed = false;
    for (const Person &person : persons) {
        auto known = m_persons.find(person.id);
        if (known == m_persons.end()) {
            m_persons.insert(person.id, person);
            changed = true;
        } else if (!(known.value() == person)) {
            known.value() = person;
            changed = true;
        }
    }
    if (changed)
        emit peopleChanged();
}

} // namespace vesk
