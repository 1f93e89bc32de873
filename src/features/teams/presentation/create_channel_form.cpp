/*
 * Collects the choices for a new channel and reports edits through one shared `changed` signal.
 * The setters compare before they store, so writing back the same value notifies nobody and a
 * two-way binding settles. `teamName` and `canCreate` are worked out on each read and refreshed by
 * that same signal, so they need no upkeep of their own. Privacy and the share box are tied
 * together: leaving the shared type also clears the box.
 */
#include "features/teams/presentation/create_channel_form.h"

#include "core/models/enums.h"

namespace vesk {

CreateChannelForm::CreateChannelForm(QVariantList teams, const QString &teamId, QObject *parent)
    : QObject(parent), m_teams(std::move(teams))
{
    // A team chosen in advance counts only when it is among the teams offered.
    for (const QVariant &entry : std::as_const(m_teams)) {
        // Without the empty check, an entry lacking an id would read as "" and match a caller that
        // preselected nothing.
        if (entry.toMap().value(QStringLiteral("id")).toString() == teamId && !teamId.isEmpty())
            m_teamId = teamId;
    }
}

// The id is stored without looking it up in the teams offered; for an id not among them,
// `teamName` reads as empty.
void CreateChannelForm::setTeamId(const QString &teamId)
{
    if (teamId != m_teamId) {
        m_teamId = teamId;
        emit changed();
    }
}

QString CreateChannelForm::teamName() const
{
    for (const QVariant &entry : m_teams) {
        const QVariantMap team = entry.toMap();
        if (team.value(QStringLiteral("id")).toString() == m_teamId)
            return team.value(QStringLiteral("name")).toString();
    }
    return {};
}

void CreateChannelForm::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        emit changed();
    }
}

void CreateChannelForm::setDescription(const QString &description)
{
    if (description != m_description) {
        m_description = description;
        emit changed();
    }
}

// With the type at 2 and the box ticked, setting 1 stores both changes under one signal; going
// back to 2 finds the box unticked.
void CreateChannelForm::setPrivacy(int privacy)
{
    // The share box belongs to shared channels only.
    const bool share = privacy == int(ChannelPrivacy::shared) && m_share;
    if (privacy != m_privacy || share != m_share) {
        m_privacy = privacy;
        m_share = share;
        emit changed();
    }
}

void CreateChannelForm::setLayout(int layout)
{
    if (layout != m_layout) {
        m_layout = layout;
        emit changed();
    }
}

void CreateChannelForm::setShare(bool share)
{
    if (share != m_share) {
        m_share = share;
        emit changed();
    }
}

} // namespace vesk
