#pragma once

#include "core/models/team_meeting_records.h"

#include <QCoro/QCoroTask>

namespace vesk {

class ApiClient;
class DirectoryCache;

struct ActivityFeed {
    QList<ActivityItem> items; // in the service's order
    int unreadCount = 0;

    friend bool operator==(const ActivityFeed &, const ActivityFeed &) = default;
};

// Mentions, replies, reactions and the rest that concern the member. Fails with ApiFailure.
class ActivityRepository {
public:
    virtual ~ActivityRepository() = default;
    virtual QCoro::Task<ActivityFeed> fetchActivity(int limit = 50, bool unreadOnly = false) = 0;
    // Sends the read point: the latest instant among the entries, or now.
    virtual QCoro::Task<> markRead(QStringList entryIds) = 0;
};

class RemoteActivityRepository final : public ActivityRepository {
public:
    RemoteActivityRepository(ApiClient &client, DirectoryCache *directory);

    QCoro::Task<ActivityFeed> fetchActivity(int limit = 50, bool unreadOnly = false) override;
    QCoro::Task<> markRead(QStringList entryIds) override;

    static bool targetsMessage(ActivityKind kind);

private:
    ActivityItem entree(const QJsonObject &element) const;

    ApiClient &m_client;
    DirectoryCache *m_directory;
};

} // namespace vesk
