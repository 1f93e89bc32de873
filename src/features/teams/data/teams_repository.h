#pragma once

#include "core/models/team_meeting_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

class ApiClient;

// The member's teams with their channels, and the channels they marked favourite (in the order
// the service listed them).
struct TeamsSnapshot {
    QList<Team> teams;
    QStringList favoriteChannelIds;

    friend bool operator==(const TeamsSnapshot &, const TeamsSnapshot &) = default;
};

struct ChannelJoin {
    bool alreadyMember = false;
    bool heldInLobby = false;

    friend bool operator==(const ChannelJoin &, const ChannelJoin &) = default;
};

// What the teams state holder needs of the service's teams; `RemoteTeamsRepository` is the one
// implementation. Operations without a neutral result fail with ApiFailure.
class TeamsRepository {
public:
    virtual ~TeamsRepository() = default;

    virtual QCoro::Task<TeamsSnapshot> fetchSnapshot() = 0;
    virtual QCoro::Task<QList<Team>> fetchTeams() = 0;
    virtual QCoro::Task<QList<Channel>> fetchJoinableChannels() = 0;
    virtual QCoro::Task<Team> createTeam(QString name) = 0;
    virtual QCoro::Task<std::optional<Team>> updateTeam(
        QString teamId, std::optional<QString> name, std::optional<bool> archived)
        = 0;
    virtual QCoro::Task<std::optional<int>> deleteTeam(QString teamId) = 0;
    virtual QCoro::Task<> addMember(QString teamId, QString userId) = 0;
    virtual QCoro::Task<> removeMember(QString teamId, QString userId) = 0;
    virtual QCoro::Task<Channel> createChannel(
        QString teamId, ChannelLayout layout, QString name, ChannelPrivacy privacy, QString topic)
        = 0;
    virtual QCoro::Task<std::optional<ChannelJoin>> joinChannel(QString channelId) = 0;
    virtual QCoro::Task<> setChannelNotifications(QString channelId, ChannelNotifications mode) = 0;
    virtual QCoro::Task<> setConversationFavorite(QString channelId, bool favorite) = 0;
};

// The teams service over the main ApiClient; it keeps nothing but the client. Every identifier
// is one encoded path segment and an empty one is refused before anything is sent (ApiFailure
// of kind notFound, which the operations with a neutral result turn into that result).
class RemoteTeamsRepository final : public TeamsRepository {
public:
    explicit RemoteTeamsRepository(ApiClient &client) : m_client(client) { }

    QCoro::Task<TeamsSnapshot> fetchSnapshot() override;
    QCoro::Task<QList<Team>> fetchTeams() override;
    QCoro::Task<QList<Channel>> fetchJoinableChannels() override;
    QCoro::Task<Team> createTeam(QString name) override;
    QCoro::Task<std::optional<Team>> updateTeam(
        QString teamId, std::optional<QString> name, std::optional<bool> archived) override;
    QCoro::Task<std::optional<int>> deleteTeam(QString teamId) override;
    QCoro::Task<> addMember(QString teamId, QString userId) override;
    QCoro::Task<> removeMember(QString teamId, QString userId) override;
    QCoro::Task<Channel> createChannel(
        QString teamId, ChannelLayout layout, QString name, ChannelPrivacy privacy, QString topic) override;
    QCoro::Task<std::optional<ChannelJoin>> joinChannel(QString channelId) override;
    QCoro::Task<> setChannelNotifications(QString channelId, ChannelNotifications mode) override;
    QCoro::Task<> setConversationFavorite(QString channelId, bool favorite) override;

    // Pages of 200 rows, at most this many pages per paged read.
    static constexpr int kPageSize = 200;
    static constexpr int kMaxPages = 25;

private:
    QCoro::Task<TeamsSnapshot> read(bool withDetails);

    ApiClient &m_client;
};

// Readers of the service's rows; none of them throws.
namespace teams {
ChannelNotifications notificationsFrom(const QJsonValue &value);
Channel channelFrom(const QJsonObject &row, const QHash<QString, int> *unreadCounts);
Team teamFrom(const QJsonObject &row, const QList<QJsonObject> *channelRows, const QStringList *memberIds,
    const QHash<QString, int> *unreadCounts);
QString privacyWire(ChannelPrivacy privacy);
QString layoutWire(ChannelLayout layout);
QString notificationsWire(ChannelNotifications mode);
// Every row of a paged list ("content" and "last"), one page after the other.
QCoro::Task<QList<QJsonObject>> allPages(ApiClient &client, QString path);
} // namespace teams

} // namespace vesk
