#pragma once

#include "core/models/chat_records.h"
#include "core/models/team_meeting_records.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

namespace vesk {

// The one value the teams state holder publishes. Lists reach QML through the holder's models;
// the scalars and the derived views are read here.
struct TeamsState {
    Q_GADGET
    QML_VALUE_TYPE(teamsState)
    Q_PROPERTY(QString selectedChannelId READ selectedChannelText)
    Q_PROPERTY(bool hasSelection READ hasSelection)
    Q_PROPERTY(bool sideChatOpen MEMBER sideChatOpen)
    Q_PROPERTY(int selectedTabIndex MEMBER selectedTabIndex)
    Q_PROPERTY(int failureRevision MEMBER failureRevision)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(bool unreadOnly MEMBER unreadOnly)
    Q_PROPERTY(bool showHidden MEMBER showHidden)
    Q_PROPERTY(QStringList selectedChannelTabs READ selectedChannelTabs)
public:
    QList<Team> teams;
    // One entry per pinned channel: a copy of its team holding only that channel.
    QList<Team> pinnedChannelsTeams;
    // The selected channel's messages, shown as posts and in the side chat.
    QList<ChatMessage> sideChatMessages;
    std::optional<QString> selectedChannelId;
    bool sideChatOpen = false;
    int selectedTabIndex = 0;
    // Team ids and the rail's section keys.
    QSet<QString> collapsedIds;
    QSet<QString> hiddenChannelIds;
    QHash<QString, QStringList> channelTabs; // always empty: channels have no extra tabs yet
    int failureRevision = 0;
    bool loading = false;
    bool unreadOnly = false;
    bool showHidden = false;

    static inline const QString kPinnedSection = QStringLiteral("section:pinned");
    static inline const QString kTeamsSection = QStringLiteral("section:your-teams");

    // Derived views, computed at each read.
    QList<Channel> visibleChannelsOf(const Team &team) const;
    QList<Team> visibleTeams() const;
    std::optional<Team> teamById(const QString &teamId) const;
    std::optional<std::pair<Channel, Team>> selection() const;
    bool isCollapsed(const QString &id) const { return collapsedIds.contains(id); }
    bool isChannelHidden(const QString &channelId) const { return hiddenChannelIds.contains(channelId); }
    bool isChannelPinned(const QString &channelId) const;
    QStringList tabsOf(const QString &channelId) const { return channelTabs.value(channelId); }
    QStringList selectedChannelTabs() const;

    QString selectedChannelText() const { return selectedChannelId.value_or(QString()); }
    bool hasSelection() const { return selectedChannelId.has_value(); }

    friend bool operator==(const TeamsState &, const TeamsState &) = default;
};

// The pinned entries for `favorites`: one per channel of the teams, in the teams' order.
QList<Team> pinnedFrom(const QList<Team> &teams, const QStringList &favoriteIds);
// A one-channel entry of `team` for the pinned list.
Team pinnedEntry(const Team &team, const Channel &channel);

} // namespace vesk
