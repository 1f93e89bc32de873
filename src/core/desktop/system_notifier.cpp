/*
 * Sends desktop notifications over D-Bus and reacts when one is clicked. `init` must succeed
 * first: it asks for the service's capabilities, subscribes to its signals and only then sets the
 * ready flag that `notify` tests. `notify` stores the id from each reply in `m_shown`, and the two
 * signal handlers use that list to recognise or forget notifications. Both coroutines resume later
 * on the same object, so they check that it still exists before touching members.
 */
#include "core/desktop/system_notifier.h"

#include "core/desktop/application_identity.h"
#include "core/desktop/window_activation.h"
#include "core/state/lifetime_guard.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <QWindow>

namespace vesk {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kNotificationCallTimeoutMs = 5000;
// Enough to recognise the notifications still on screen.
constexpr qsizetype kRememberedNotifications = 64;

} // namespace

SystemNotifier::SystemNotifier(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

SystemNotifier &SystemNotifier::instance()
{
    static SystemNotifier notifier(QDBusConnection::sessionBus());
    return notifier;
}

void SystemNotifier::setWindow(QWindow *window)
{
    m_window = window;
}

QCoro::Task<> SystemNotifier::init()
{
    const LifetimeGuard guard(this);
    try {
        if (!m_connection.isConnected())
            co_return;
        const QDBusMessage call
            = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
        const QDBusMessage reply = co_await m_connection.asyncCall(call, kNotificationCallTimeoutMs);
        // The object may have been destroyed during the wait, so the guard is tested before any
        // member is used. An error reply or a timeout also ends here and leaves the notifier not
        // ready.
        if (!guard.alive() || reply.type() != QDBusMessage::ReplyMessage)
            co_return;
        const QStringList capabilities
            = reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
        m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
        subscribe();
        m_ready = true;
    } catch (...) {
        // No notification service: the application runs without notifications.
    }
}

void SystemNotifier::subscribe()
{
    if (m_subscribed)
        return;
    // Set before connecting, so a repeated `init` does not connect the slots twice and deliver
    // each click twice.
    m_subscribed = true;
    // Bound to the owner of the service name, so no other program can fake an activation.
    m_connection.connect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<> SystemNotifier::notify(QString title, QString body)
{
    if (!m_ready)
        co_return;
    const LifetimeGuard guard(this);
    try {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        const QVariantMap hints{
            {QStringLiteral("desktop-entry"), desktopEntryId()},
            {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
            {QStringLiteral("suppress-sound"), false},
        };
        // The order and exact integer types form the method's D-Bus signature. Zero replaces no
        // earlier notification, and -1 leaves the expiry to the service. Actions are key and label
        // pairs. With markup support a body `a < b` is sent as `a &lt; b`, so it shows as typed.
        call << kApplicationName << uint(0) << QString() << title << (m_bodyMarkup ? body.toHtmlEscaped() : body)
             << QStringList{kDefaultAction, kApplicationName} << hints << int(-1);
        const QDBusMessage reply = co_await m_connection.asyncCall(call, kNotificationCallTimeoutMs);
        if (!guard.alive() || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            co_return;
        // Ids are appended in order of reply, so the first is the oldest: the 65th pushes it out,
        // and a later click on that one is ignored.
        m_shown.append(reply.arguments().constFirst().toUInt());
        if (m_shown.size() > kRememberedNotifications)
            m_shown.removeFirst();
    } catch (...) {
        // A lost notification is not worth disturbing the user.
    }
}

void SystemNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    // The service signals actions for other programs' notifications too, so the id must be one
    // remembered here.
    if (actionKey != kDefaultAction || !m_shown.contains(id))
        return;
    bringWindowToFront(m_window);
    emit activated();
}

void SystemNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // An id that is not in the list changes nothing.
    m_shown.removeOne(id);
}

} // namespace vesk
