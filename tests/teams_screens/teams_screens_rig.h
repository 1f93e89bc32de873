#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The teams screens as a member meets them, for Qt Quick tests: the stand-in with its sample chat
// and teams, a container signed in as Ada over it, and a root application installed in AppScope
// (or none: the demo mode). QML drives the service's answers and reads what the screens caused.
class TeamsScreensRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
public:
    explicit TeamsScreensRig(QObject *parent);
    ~TeamsScreensRig() override;
    static TeamsScreensRig *create(QQmlEngine *, QJSEngine *);

    static void start();
    static void stop();

    QString location() const;

    // A fresh sample world, Ada signed in anew, the container installed, "/teams", light, English.
    Q_INVOKABLE void reset();
    // No container: pages made from now on run without services.
    Q_INVOKABLE void withoutContainer();
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    Q_INVOKABLE QString saveScreenshot(QQuickItem *item, const QString &name) const;
    Q_INVOKABLE QString saveWindowScreenshot(QQuickItem *item, const QString &name) const;
    // Draws a new frame of the item's window and waits for it (up to five seconds).
    Q_INVOKABLE bool renderFrame(QQuickItem *item);

    // Requests of `method` to a path ending with `suffix`.
    Q_INVOKABLE int requestsTo(const QString &method, const QString &suffix) const;
    // The next request of `method` to the stand-in path `pattern` fails with `status`.
    Q_INVOKABLE void refuseNext(const QString &method, const QString &pattern, int status);
    // The next request of `method` to `pattern` fails with `status`, `delayMs` late.
    Q_INVOKABLE void refuseNextLate(const QString &method, const QString &pattern, int status, int delayMs);
    // No request of the client is waiting for its answer.
    Q_INVOKABLE bool nothingInFlight() const;
    // The texts of the channel's messages on the service, oldest first, and the id of the one
    // quoted by its last message ("" for none).
    Q_INVOKABLE QStringList textsIn(const QString &channelId) const;
    Q_INVOKABLE QString lastQuoteIn(const QString &channelId) const;
    // The id of the channel's last message with this text ("" for none).
    Q_INVOKABLE QString messageWithText(const QString &channelId, const QString &text) const;
    // Who reacted with `emoji` to the message on the service.
    Q_INVOKABLE QStringList reactorsOf(const QString &channelId, const QString &messageId, const QString &emoji) const;
    // Ada's reaction with `emoji` on the message, on the service only.
    Q_INVOKABLE void reactAsAda(const QString &channelId, const QString &messageId, const QString &emoji);

    // A team with its General channel made through a holder without services, as the member
    // would (the demo mode keeps teams it makes locally).
    Q_INVOKABLE void createLocalTeam(QObject *cubit, const QString &name);

signals:
    void changed();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
