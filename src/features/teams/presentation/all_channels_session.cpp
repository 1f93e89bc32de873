/*
 * Turns one team's channels from the TeamsCubit state into model rows and sends toggles back to
 * the cubit. toggle() changes no row itself: the rows are rebuilt by refresh() when the cubit
 * emits stateChanged.
 */
#include "features/teams/presentation/all_channels_session.h"

#include "features/teams/application/teams_cubit.h"

namespace vesk {

AllChannelsSession::AllChannelsSession(TeamsCubit *cubit, QString teamId, QObject *parent)
    : QObject(parent),
      m_cubit(cubit),
      m_teamId(std::move(teamId)),
      m_channelModel({"key", "channelId", "name", "shown"}, this)
{
    if (cubit)
        connect(cubit, &CubitBase::stateChanged, this, &AllChannelsSession::refresh);
    // The signal only tells of later changes, so the first rows are made here.
    refresh();
}

void AllChannelsSession::refresh()
{
    // Stays empty when the cubit or the team is gone, which clears the model.
    QList<QVariantMap> rows;
    if (const std::optional<Team> team = (m_cubit ? m_cubit->state().teamById(m_teamId) : std::nullopt)) {
        for (const Channel &channel : team->channels)
            rows.append(QVariantMap{{QStringLiteral("key"), channel.id}, {QStringLiteral("channelId"), channel.id},
                {QStringLiteral("name"), channel.name},
                {QStringLiteral("shown"), !m_cubit->state().isChannelHidden(channel.id)}});
    }
    m_channelModel.update(rows);
}

void AllChannelsSession::toggle(const QString &channelId)
{
    if (m_cubit)
        m_cubit->toggleChannelHidden(channelId);
}

} // namespace vesk
