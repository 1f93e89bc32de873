#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

namespace vesk {

// Operating-system notifications through the freedesktop notification service on the session
// bus. Errors of the service are swallowed: a notification asked for before `init` succeeded,
// or while the service is gone, is silently dropped. Activating one of our notifications brings
// the window to the front.
class SystemNotifier : public QObject {
    Q_OBJECT

public:
    static inline const QString kApplicationName = QStringLiteral("QuenorVesk");

    explicit SystemNotifier(QDBusConnection connection, QObject *parent = nullptr);
    // The notifier of the process, on the session bus.
    static SystemNotifier &instance();

    // Asks the notification service for its capabilities; success makes the notifier ready.
    QCoro::Task<> init();
    // Shows a notification with sound when the notifier is ready; does nothing otherwise.
    QCoro::Task<> notify(QString title, QString body);

    [[nodiscard]] bool isReady() const { return m_ready; }
    // The window that activating a notification shows, raises and focuses.
    void setWindow(QWindow *window);

signals:
    // One of our notifications was activated (clicked).
    void activated();

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void subscribe();

    QDBusConnection m_connection;
    bool m_ready = false;
    bool m_subscribed = false;
    // The service interprets a little HTML in bodies when it says so: then ours is escaped.
    bool m_bodyMarkup = false;
    QList<uint> m_shown;
    QPointer<QWindow> m_window;
};

} // namespace vesk
