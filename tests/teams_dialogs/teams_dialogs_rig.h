#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The teams dialogs as a member meets them, for Qt Quick tests: the stand-in with the sample chat
// and teams (Ada owns the channels of "Product"; on "Roadmap" an active and a revoked webhook, a
// ban with a reason, an invitation used three times and Eli muted for the hour), a container
// signed in as Ada over it, and a root application installed in AppScope.
class TeamsDialogsRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TeamsDialogsRig(QObject *parent);
    ~TeamsDialogsRig() override;
    static TeamsDialogsRig *create(QQmlEngine *, QJSEngine *);

    static void start();
    static void stop();

    // A fresh sample world, Ada signed in anew, light, English.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    // The whole window of `item`, with its dialogs and menus.
    Q_INVOKABLE QString saveWindowScreenshot(QQuickItem *item, const QString &name) const;
    Q_INVOKABLE bool renderFrame(QQuickItem *item);

    // Requests of `method` to a path ending with `suffix`.
    Q_INVOKABLE int requestsTo(const QString &method, const QString &suffix) const;
    // The JSON body of the last such request; undefined when there was none.
    Q_INVOKABLE QVariant lastBody(const QString &method, const QString &suffix) const;
    // The next request of `method` to the stand-in path `pattern` (under /api/v1) fails with
    // `status`, or has its connection closed unanswered `times` times, or is answered with `body`
    // (a JSON object) `delayMs` late.
    Q_INVOKABLE void refuseNext(const QString &method, const QString &pattern, int status);
    Q_INVOKABLE void dropNext(const QString &method, const QString &pattern, int times);
    Q_INVOKABLE void answerNext(const QString &method, const QString &pattern, const QVariant &body, int delayMs);
    // Every answer comes `delayMs` late (0: at once); the requests are handled at once.
    Q_INVOKABLE void slowAnswers(int delayMs);
    // One request to the stand-in and back: an answer sent before it has been handled.
    Q_INVOKABLE bool roundTrip() const;
    Q_INVOKABLE bool nothingInFlight() const;
    Q_INVOKABLE QString clipboardText() const;

    // The service's side of a channel.
    Q_INVOKABLE QString roleOf(const QString &channelId, const QString &userId) const;
    Q_INVOKABLE void setRole(const QString &channelId, const QString &userId, const QString &role);
    Q_INVOKABLE bool mutedOnService(const QString &channelId, const QString &userId) const;
    Q_INVOKABLE int banCount(const QString &channelId) const;
    Q_INVOKABLE QString channelName(const QString &channelId) const;
    Q_INVOKABLE bool channelExists(const QString &channelId) const;
    // {targetUrl, active} of the channel's webhooks, in order.
    Q_INVOKABLE QVariantList webhooksOf(const QString &channelId) const;
    Q_INVOKABLE int defaultPermissionsOf(const QString &channelId) const;
    Q_INVOKABLE void setDefaultPermissions(const QString &channelId, int mask);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
