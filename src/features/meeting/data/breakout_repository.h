#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace vesk {
class ApiClient;
}

namespace vesk::meeting {

// How people are spread over the rooms; nonConfigure: the channel has no breakout rooms.
enum class BreakoutMode { manuel, automatique, libre, nonConfigure };

int breakoutModeCode(BreakoutMode mode); // 1, 2, 3; 0 for nonConfigure
// Numeric equality with 1, 2 or 3; anything else (text included) is nonConfigure.
BreakoutMode breakoutModeFromCode(const QJsonValue &code);

struct BreakoutRoom {
    QString roomId;
    QString name;
    QStringList assignedUserIds;
    qint64 index = 0;
    friend bool operator==(const BreakoutRoom &, const BreakoutRoom &) = default;
};

struct BreakoutConfig {
    BreakoutMode mode = BreakoutMode::nonConfigure;
    QSet<QString> assistanceRequests; // rooms that asked for help
    bool running = false;
    QList<BreakoutRoom> rooms;

    // Never throws; what cannot be read is left at its empty value.
    static BreakoutConfig depuisTrame(const QJsonObject &answer);
    friend bool operator==(const BreakoutConfig &, const BreakoutConfig &) = default;
};

// A meeting channel's breakout rooms: the configuration, and the organiser's and participants'
// actions. Every action answers whether the service took it; a failed read gives the empty
// configuration.
class BreakoutRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<BreakoutConfig> fetch(QString channelId) = 0;
    virtual QCoro::Task<bool> configure(QString channelId, BreakoutMode mode, int roomCount) = 0;
    virtual QCoro::Task<bool> demarrer(QString channelId) = 0;
    virtual QCoro::Task<bool> arreter(QString channelId) = 0;
    virtual QCoro::Task<bool> assigner(QString channelId, QHash<QString, int> assignments) = 0;
    virtual QCoro::Task<bool> rejoindreLaSalle(QString channelId, QString roomId) = 0;
    virtual QCoro::Task<bool> demanderAssistance(QString channelId, QString roomId) = 0;
    virtual QCoro::Task<bool> retirerAssistance(QString channelId, QString roomId) = 0;
    virtual QCoro::Task<bool> diffuser(QString channelId, QString message) = 0;
};

class RemoteBreakoutRepository final : public BreakoutRepository {
    Q_OBJECT
public:
    explicit RemoteBreakoutRepository(ApiClient &api, QObject *parent = nullptr);

    QCoro::Task<BreakoutConfig> fetch(QString channelId) override;
    QCoro::Task<bool> configure(QString channelId, BreakoutMode mode, int roomCount) override;
    QCoro::Task<bool> demarrer(QString channelId) override;
    QCoro::Task<bool> arreter(QString channelId) override;
    QCoro::Task<bool> assigner(QString channelId, QHash<QString, int> assignments) override;
    QCoro::Task<bool> rejoindreLaSalle(QString channelId, QString roomId) override;
    QCoro::Task<bool> demanderAssistance(QString channelId, QString roomId) override;
    QCoro::Task<bool> retirerAssistance(QString channelId, QString roomId) override;
    QCoro::Task<bool> diffuser(QString channelId, QString message) override;

private:
    // POST `body` to the path of `pattern` filled with `identifiers`; true on success.
    QCoro::Task<bool> agir(QString pattern, QStringList identifiers, QJsonObject body = {});

    ApiClient &m_api;
};

} // namespace vesk::meeting
