#pragma once

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QJSEngine;
class QQmlEngine;

namespace vesk::test {

// The More area as a member meets it, for Qt Quick tests: the stand-in with the sample people,
// chat, apps and organisations, a container signed in as Ada over it, and a root application
// installed in AppScope. QML changes the service's bots and reads what the screens asked.
class MoreScreensRig : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
public:
    explicit MoreScreensRig(QObject *parent);
    ~MoreScreensRig() override;
    static MoreScreensRig *create(QQmlEngine *, QJSEngine *);

    static void start();
    static void stop();

    QString location() const;

    // No bots, the sample apps, "/more", light, English; the requests forgotten.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setFrench(bool french);
    Q_INVOKABLE bool dark() const;
    Q_INVOKABLE QString localeTag() const;

    // A bot of Ada's workspace on the service (listed after those already there).
    Q_INVOKABLE void addBot(
        const QString &id, const QString &name, const QStringList &scopes, const QStringList &features);
    Q_INVOKABLE QStringList botIds() const;
    // The token the service gave with the last creation.
    Q_INVOKABLE QString lastIssuedToken() const;
    // The next request of `method` to the stand-in path `pattern` is answered with this body as
    // it is, and this status.
    Q_INVOKABLE void answerNext(const QString &method, const QString &pattern, const QString &body, int status);
    // Requests of `method` to a path ending with `suffix`, and the value of a query key of the last.
    Q_INVOKABLE int requestsTo(const QString &method, const QString &suffix) const;
    Q_INVOKABLE QString lastQueryValue(const QString &method, const QString &suffix, const QString &key) const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE bool nothingInFlight() const;

    // The whole window of `item`, with its dialogs, menus and sheets.
    Q_INVOKABLE QString saveWindowScreenshot(QQuickItem *item, const QString &name) const;
    // Draws a new frame of the item's window and waits for it.
    Q_INVOKABLE bool renderFrame(QQuickItem *item);

signals:
    void changed();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace vesk::test
