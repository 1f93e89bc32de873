/*
 * Runs the notifier and the launcher badge against a private D-Bus daemon, so the user's desktop
 * is not involved. One connection plays the desktop: it owns the notification service and exports
 * a recorder. The code under test uses a second one, so calls and signals really cross the bus.
 * The recorder is shared by all tests, which clear its notifications when done because ids are
 * derived from their number. Signals arrive asynchronously: expected ones are awaited with
 * QTRY_COMPARE, and unwanted ones are ruled out after drainBus().
 */
#include "await.h"
#include "core/desktop/application_identity.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/native_desktop_shell_hooks.h"
#include "core/desktop/system_notifier.h"
#include "core/platform/launcher_badge.h"
#include "private_bus.h"
#include "test_main.h"

#include <QCoro/QCoroTask>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QWindow>

using namespace vesk;

namespace {

// Serves as the interface name as well, so it must match the Q_CLASSINFO text of the recorder.
const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// A notification server and launcher that records what it is told.
class RecordingDesktop : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Notification> notifications;
    QList<std::pair<QString, QVariantMap>> launcherUpdates;
    // Tests change this list to act as a server with other abilities, and must offer markup again
    // afterwards.
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("body-markup")};

public slots:
    // The object is registered with ExportScriptableSlots, so only slots marked Q_SCRIPTABLE can
    // be called over the bus.
    Q_SCRIPTABLE QStringList GetCapabilities() { return capabilities; }

    // The types and order of the parameters form the D-Bus signature of the method; changing one
    // would keep the client's call from finding it.
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(expireTimeout);
        notifications << Notification{appName, summary, body, actions, hints};
        // Counted after the append, so the first id is 41. Tests work out the id from the same
        // formula.
        return uint(40 + notifications.size());
    }

    // Not exported: it is reached through the signal connection made in initTestCase().
    void onLauncherUpdate(const QString &appUri, const QVariantMap &properties)
    {
        launcherUpdates << std::pair(appUri, properties);
    }
};

// The message names no sender; the bus adds that itself. The same signal can thus be sent by the
// service or by a stranger, and the receiver can tell them apart.
QDBusMessage notificationSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(kNotificationsPath, kNotificationsService, name);
    signal.setArguments(arguments);
    return signal;
}

} // namespace

class TestDesktopDBus : public QObject {
    Q_OBJECT

    vesk::test::PrivateBus m_bus;
    // Kept so that a test can open a further connection to the same bus.
    QString m_address;
    RecordingDesktop m_desktop;

    // Looks the connection up by name, so it is usable only after initTestCase() has opened it.
    QDBusConnection service() const { return QDBusConnection(QStringLiteral("vesk-test-service")); }
    QDBusConnection client() const { return QDBusConnection(QStringLiteral("vesk-test-client")); }

    // Everything sent so far on `senders` has reached the client and been handled: a call
    // through the bus and back on each sender, then on the client, then the events it queued.
    void drainBus(const QList<QDBusConnection> &senders) const
    {
        // The answer does not matter, only the wait for it: the bus handles one sender's messages
        // in order, so the signals sent earlier have been passed on when the reply arrives.
        for (const QDBusConnection &sender : senders)
            sender.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        client().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        QCoreApplication::processEvents();
    }

private slots:
    // A private session bus for this test only.
    void initTestCase()
    {
        m_address = m_bus.start();
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon is missing");

        QDBusConnection serviceBus = QDBusConnection::connectToBus(m_address, QStringLiteral("vesk-test-service"));
        QDBusConnection clientBus = QDBusConnection::connectToBus(m_address, QStringLiteral("vesk-test-client"));
        QVERIFY(serviceBus.isConnected() && clientBus.isConnected());
        // The object is exported before the name is claimed, so whoever sees the service also
        // finds the object.
        QVERIFY(serviceBus.registerObject(kNotificationsPath, &m_desktop, QDBusConnection::ExportScriptableSlots));
        QVERIFY(serviceBus.registerService(kNotificationsService));
        // The empty service and path match any sender and any object, as the launcher signal's
        // path is not fixed here.
        QVERIFY(serviceBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &m_desktop, SLOT(onLauncherUpdate(QString, QVariantMap))));
        DesktopWindowReady::instance().markReady();
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("vesk-test-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("vesk-test-client"));
        // Opened by one test only; closing a name that was never opened does no harm.
        QDBusConnection::disconnectFromBus(QStringLiteral("vesk-test-intruder"));
        m_bus.stop();
    }

    void notifiesThroughTheNotificationService()
    {
        SystemNotifier notifier(client());
        QVERIFY(!notifier.isReady());
        test::await(notifier.notify(QStringLiteral("Early"), QStringLiteral("dropped before init")));
        QVERIFY(m_desktop.notifications.isEmpty());

        test::await(notifier.init());
        QVERIFY(notifier.isReady());
        test::await(notifier.notify(QStringLiteral("Ana <ana@example.org>"), QStringLiteral("a < b & <b>c</b>")));
        QCOMPARE(m_desktop.notifications.size(), 1);
        const RecordingDesktop::Notification shown = m_desktop.notifications.constFirst();
        QCOMPARE(shown.appName, QStringLiteral("QuenorVesk"));
        // The title keeps its angle brackets as they are; only the body is escaped.
        QCOMPARE(shown.summary, QStringLiteral("Ana <ana@example.org>"));
        // The service reads markup in bodies: ours is shown as written.
        QCOMPARE(shown.body, QStringLiteral("a &lt; b &amp; &lt;b&gt;c&lt;/b&gt;"));
        // Actions are a flat list of keys and labels in turn. This key comes back in ActionInvoked
        // when the notification itself is clicked.
        QCOMPARE(shown.actions.constFirst(), QStringLiteral("default"));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(), desktopEntryId());
        QVERIFY(!shown.hints.value(QStringLiteral("suppress-sound")).toBool());
        m_desktop.notifications.clear();
    }

    void activationBringsTheWindowBack()
    {
        SystemNotifier notifier(client());
        test::await(notifier.init());
        QWindow window;
        notifier.setWindow(&window);
        QSignalSpy activated(&notifier, &SystemNotifier::activated);
        test::await(notifier.notify(QStringLiteral("Call"), QStringLiteral("Ringing")));
        // The list was empty before, so this is 41, the id that Notify() just returned.
        const uint id = uint(40 + m_desktop.notifications.size());

        // Only the owner of the service speaks for it, and only for our notifications.
        QDBusConnection intruder = QDBusConnection::connectToBus(m_address, QStringLiteral("vesk-test-intruder"));
        // Each of these three signals is wrong in one respect: the sender, the id (141 was never
        // given out) or the action key.
        intruder.send(notificationSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}));
        service().send(notificationSignal(QStringLiteral("ActionInvoked"), {id + 100, QStringLiteral("default")}));
        service().send(notificationSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("reply")}));
        // Without this wait the count could be zero merely because the signals had not arrived
        // yet.
        drainBus({intruder, service()});
        QCOMPARE(activated.size(), 0);
        QVERIFY(!window.isVisible());

        service().send(notificationSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}));
        QTRY_COMPARE(activated.size(), 1);
        QVERIFY(window.isVisible());

        // Once closed it is forgotten.
        service().send(notificationSignal(QStringLiteral("NotificationClosed"), {id, 2u}));
        // Sent on the same connection as the closing signal, so it arrives after it. The id was
        // valid a moment ago, and only the closing makes it unknown.
        service().send(notificationSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}));
        drainBus({service()});
        QCOMPARE(activated.size(), 1);
        m_desktop.notifications.clear();
    }

    void plainBodiesWhereTheServiceShowsNoMarkup()
    {
        // Replaced before the notifier exists, so it never meets a server that offers markup.
        m_desktop.capabilities = {QStringLiteral("body")};
        SystemNotifier notifier(client());
        test::await(notifier.init());
        test::await(notifier.notify(QStringLiteral("T"), QStringLiteral("a < b")));
        QCOMPARE(m_desktop.notifications.constLast().body, QStringLiteral("a < b"));
        m_desktop.capabilities << QStringLiteral("body-markup");
        m_desktop.notifications.clear();
    }

    void withoutAServiceNothingIsShown()
    {
        // Only the name is released; the object stays registered, so taking the name back restores
        // the service.
        QVERIFY(service().unregisterService(kNotificationsService));
        SystemNotifier notifier(client());
        test::await(notifier.init());
        QVERIFY(!notifier.isReady());
        test::await(notifier.notify(QStringLiteral("T"), QStringLiteral("B")));
        // Taken back before the next check, so a failure there does not leave later tests without
        // a service.
        QVERIFY(service().registerService(kNotificationsService));
        QVERIFY(m_desktop.notifications.isEmpty());

        // No connection was ever opened under this name, so the notifier gets a disconnected one;
        // init() must still finish.
        SystemNotifier offline(QDBusConnection(QStringLiteral("vesk-no-bus")));
        test::await(offline.init());
        QVERIFY(!offline.isReady());
    }

    void unreadCountReachesTheLauncher()
    {
        LauncherBadge badge(client(), desktopEntryFileName());
        // True means the update was sent, not that it has arrived, hence the wait on the next
        // line.
        QVERIFY(badge.setCount(7));
        QTRY_COMPARE(m_desktop.launcherUpdates.size(), 1);
        const auto [appUri, properties] = m_desktop.launcherUpdates.constFirst();
        QCOMPARE(appUri, QStringLiteral("application://") + desktopEntryFileName());
        QCOMPARE(properties.value(QStringLiteral("count")).toLongLong(), 7);
        QCOMPARE(properties.value(QStringLiteral("count-visible")).toBool(), true);

        // Through the shell hooks, and cleared.
        QWindow window;
        NativeDesktopShellHooks hooks(&window, client());
        // The launcher gets the full number, 120; the limit of 99+ appears only in the text.
        hooks.setOverlayBadge(120, QStringLiteral("QuenorVesk (99+)"));
        hooks.clearOverlayBadge();
        // Launcher updates are not cleared in between: one from the badge above and two from the
        // hooks.
        QTRY_COMPARE(m_desktop.launcherUpdates.size(), 3);
        QCOMPARE(m_desktop.launcherUpdates[1].second.value(QStringLiteral("count")).toLongLong(), 120);
        QCOMPARE(m_desktop.launcherUpdates[2].second.value(QStringLiteral("count-visible")).toBool(), false);

        // With no bus to send on, the failure is reported through the return value.
        QVERIFY(
            !LauncherBadge(QDBusConnection(QStringLiteral("vesk-no-bus")), QStringLiteral("q.desktop")).setCount(1));
    }
};

VESK_TEST_MAIN(TestDesktopDBus)
#include "tst_desktop_dbus.moc"
