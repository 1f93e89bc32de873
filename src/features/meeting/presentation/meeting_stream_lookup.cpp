/*
 * Finds the stream to draw for a person by asking the cubit again on each call, so no stream is
 * stored here. Setting a cubit swaps one batch of signal connections for another. Those signals
 * lead to bump(), which raises the generation that bindings read to know when to ask again.
 */
#include "meeting_stream_lookup.h"

#include "features/meeting/application/meeting_cubit.h"

namespace vesk::meeting {

MeetingStreamLookup::MeetingStreamLookup(QObject *parent) : QObject(parent) { }

MeetingCubit *MeetingStreamLookup::cubit() const
{
    return m_cubit;
}

void MeetingStreamLookup::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    // The old cubit may live on; without this its feeds would keep raising the generation.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_cubit = cubit;
    if (cubit) {
        // Taken before connecting, so the first stateChanged is compared with the present value.
        m_sharing = cubit->state().sharing;
        FeedListModel *feeds = cubit->feedModel();
        const auto changed = [this] { bump(); };
        m_connections << connect(feeds, &QAbstractItemModel::rowsInserted, this, changed)
                      << connect(feeds, &QAbstractItemModel::rowsRemoved, this, changed)
                      << connect(feeds, &QAbstractItemModel::rowsMoved, this, changed)
                      << connect(feeds, &QAbstractItemModel::dataChanged, this, changed)
                      << connect(feeds, &QAbstractItemModel::modelReset, this, changed)
                      << connect(cubit, &MeetingCubit::localMediaChanged, this, changed)
                      << connect(cubit, &MeetingCubit::stateChanged, this, [this] {
                             // stateChanged covers the whole state, but only a flip of sharing
                             // alters what mirrorFor answers, so other changes cause no new
                             // lookups.
                             if (m_cubit && m_cubit->state().sharing != m_sharing) {
                                 m_sharing = m_cubit->state().sharing;
                                 bump();
                             }
                         });
    }
    emit cubitChanged();
    // Runs for a null cubit too, so bindings let go of the former streams.
    bump();
}

void MeetingStreamLookup::bump()
{
    ++m_generation;
    emit generationChanged();
}

bool MeetingStreamLookup::isMe(const QString &userId) const
{
    // False without a cubit, which is what lets mirrorFor and revisionFor use m_cubit straight
    // after it.
    return m_cubit && userId == m_cubit->state().me().person.id;
}

QObject *MeetingStreamLookup::streamFor(const QString &userId) const
{
    if (!m_cubit)
        return nullptr;
    if (isMe(userId))
        return m_cubit->localStream();
    return m_cubit->remoteStreams().value(userId).data();
}

QObject *MeetingStreamLookup::screenStreamFor(const QString &userId) const
{
    if (!m_cubit)
        return nullptr;
    if (isMe(userId))
        return m_cubit->localScreenStream();
    return m_cubit->remoteScreens().value(userId).data();
}

bool MeetingStreamLookup::mirrorFor(const QString &userId) const
{
    return isMe(userId) && !m_cubit->state().sharing;
}

int MeetingStreamLookup::revisionFor(const QString &userId) const
{
    return isMe(userId) ? m_cubit->localMediaRevision() : 0;
}

} // namespace vesk::meeting
