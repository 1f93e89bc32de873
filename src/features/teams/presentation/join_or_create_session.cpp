/*
 * Offers channels to join and keeps a typed team name, with the cubit doing the actual work.
 * `load` fills a private list of id and name pairs, and `publishRows` combines it with the set of
 * running joins to build the rows. Joins of different channels may overlap, while a second join of
 * the same channel is ignored until the first answers.
 */
#include "features/teams/presentation/join_or_create_session.h"

#include "core/state/lifetime_guard.h"
#include "features/teams/application/teams_cubit.h"

namespace vesk {

JoinOrCreateSession::JoinOrCreateSession(TeamsCubit *cubit, QObject *parent)
    : QObject(parent), m_cubit(cubit), m_channelModel({"key", "channelId", "name", "joining"}, this)
{
}

void JoinOrCreateSession::setNameText(const QString &text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    emit changed();
}

void JoinOrCreateSession::goTo(int step)
{
    m_nameText.clear();
    m_step = step;
    emit changed();
}

void JoinOrCreateSession::load()
{
    if (m_cubit)
        loadNow();
}

// The guard is made before the wait because the session may be deleted during it; it is asked
// first, before `m_closed` or another member is read.
QCoro::Task<> JoinOrCreateSession::loadNow()
{
    const LifetimeGuard guard(this);
    const QList<Channel> channels = co_await m_cubit->joinableChannels();
    if (!guard.alive() || m_closed)
        co_return;
    m_channels.clear();
    for (const Channel &channel : channels)
        m_channels.append({channel.id, channel.name});
    publishRows();
}

void JoinOrCreateSession::publishRows()
{
    QList<QVariantMap> rows;
    for (const auto &[id, name] : std::as_const(m_channels))
        rows.append(QVariantMap{{QStringLiteral("key"), id}, {QStringLiteral("channelId"), id},
            {QStringLiteral("name"), name}, {QStringLiteral("joining"), m_joining.contains(id)}});
    m_channelModel.update(rows);
    emit changed();
}

void JoinOrCreateSession::join(const QString &channelId)
{
    if (m_cubit && !m_joining.contains(channelId))
        joinNow(channelId);
}

// The id is taken by value, since the coroutine outlives the caller's string. It enters the
// joining set before the wait, which is what makes `join` turn away a repeat.
QCoro::Task<> JoinOrCreateSession::joinNow(QString channelId)
{
    const LifetimeGuard guard(this);
    m_joining.insert(channelId);
    publishRows();
    const bool joined = co_await m_cubit->joinChannel(channelId);
    if (!guard.alive() || m_closed)
        co_return;
    m_joining.remove(channelId);
    // A refused join keeps its channel in the list, now without the joining mark, so it can be
    // tried again.
    if (joined)
        m_channels.removeIf([&channelId](const auto &entry) { return entry.first == channelId; });
    publishRows();
}

} // namespace vesk
