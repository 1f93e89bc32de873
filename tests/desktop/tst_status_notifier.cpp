/*
 * Tests the application's tray icon and its menu over a real D-Bus session, playing the desktop's
 * side itself. Three named connections live in one process: one exports the fake watcher, one is
 * handed to the shell hooks under test, and one calls in as a tray host would. The tests share the
 * bus and the watcher object, so a test that claims the watcher name gives it back before it ends.
 * Much of the traffic is asynchronous and served by this same thread, so checks either wait with
 * the event loop turning or follow a call that has already been answered.
 */
#include "core/desktop/application_identity.h"
#include "core/desktop/desktop_shell_integration.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/native_desktop_shell_hooks.h"
#include "core/desktop/status_notifier_item.h"
#include "core/desktop/tray_menu.h"
#include "private_bus.h"
#include "test_main.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QWindow>

using namespace vesk;

namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A status notifier watcher as desktops run it: records who registered, and says whether a
// tray host is there.
class FakeWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // Answer given to the next read of the host property. Assigning it directly changes the answer
    // silently, while setHost() also announces it on the bus.
    bool host = true;
    // Grows with each read of the host property and carries over from test to test. Exact checks
    // therefore reset it first or compare against a saved value.
    int hostQueries = 0;
    // (caller, argument) of each registration.
    QList<std::pair<QString, QString>> registrations;

    // Not const because the read itself is counted, which lets a test tell how often the
    // application asked.
    bool isHostRegistered()
    {
        ++hostQueries;
        return host;
    }
    QStringList registeredItems() const
    {
        QStringList items;
        for (const auto &[caller, argument] : registrations)
            items << argument;
        return items;
    }
    int protocolVersion() const { return 0; }

    // The new value is stored before the signal goes out, so a query prompted by the signal
    // already reads it. It signals even when the value stays the same, which
    // hostsAndWatchersComeAndGo() uses to provoke one more query.
    void setHost(bool present)
    {
        host = present;
        if (present)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service)
    {
        // message() is valid only while a D-Bus call is being handled, so this slot has to be
        // reached over the bus. The sender comes from the bus and the argument from the caller,
        // and the two are kept apart to be checked separately.
        registrations << std::pair(message().service(), service);
        emit StatusNotifierItemRegistered(service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &service) { Q_UNUSED(service); }

signals:
    // Q_SCRIPTABLE matters here: the object is exported with ExportScriptableContents, so an
    // unmarked signal would be emitted in the process but not relayed to the bus.
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();
};

// Counts the signals a tray host listens to.
class HostEars : public QObject {
    Q_OBJECT

public:
    int toolTips = 0;
    // Revisions in order of arrival, so the size is the number of announcements for the root and
    // the first element belongs to the earliest.
    QList<uint> layoutRevisions;

public slots:
    void onNewToolTip() { ++toolTips; }
    // The parameter types have to match both the signal's D-Bus signature and the SLOT() text used
    // to connect it. Updates for a parent other than the root are dropped.
    void onLayoutUpdated(uint revision, int parent)
    {
        if (parent == TrayMenu::RootId)
            layoutRevisions << revision;
    }
};

// A window with the desktop integration over the native hooks, close-to-tray on.
struct WindowWithTray {
    // Declared before the integration, so it is built first and destroyed last: the hooks hold a
    // pointer to it.
    QWindow window;
    DesktopShellIntegration integration;

    explicit WindowWithTray(QDBusConnection bus)
        : integration(std::make_unique<NativeDesktopShellHooks>(&window, std::move(bus)), {}, [] { return true; })
    {
        window.resize(320, 240);
        integration.ensureInitialized(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
    }
};

// Flattens the direct children into one string each, a separator becoming "-". Open, separator,
// Quit gives {"Open QuenorVesk", "-", "Quit"}, so a single comparison checks count, order and
// text. An entry without a label gives an empty string.
QStringList labelsOf(const DBusMenuLayoutItem &root)
{
    QStringList labels;
    for (const DBusMenuLayoutItem &child : root.children) {
        const QVariantMap &properties = child.properties;
        labels << (properties.value(QStringLiteral("type")).toString() == QStringLiteral("separator")
                ? QStringLiteral("-")
                : properties.value(QStringLiteral("label")).toString());
    }
    return labels;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, between initTestCase() and
// cleanupTestCase(). The order matters here, because the watcher's fields keep their values
// between tests and the last two tests end the event loops.
class TestStatusNotifier : public QObject {
    Q_OBJECT

    vesk::test::PrivateBus m_bus;
    QString m_address;
    // Stays exported at its path for the whole run. Only the well-known service name comes and
    // goes, and that is what makes a watcher appear or vanish for the application.
    FakeWatcher m_watcher;

    // This and the two accessors below look up a connection by the name initTestCase() gave it.
    // Before that, or after cleanup, the same lookup yields a disconnected object.
    QDBusConnection watcherBus() const { return QDBusConnection(QStringLiteral("vesk-tray-watcher")); }
    QDBusConnection appBus() const { return QDBusConnection(QStringLiteral("vesk-tray-app")); }
    QDBusConnection hostBus() const { return QDBusConnection(QStringLiteral("vesk-tray-host")); }

    void startWatcher() { QVERIFY(watcherBus().registerService(StatusNotifierItem::kWatcherService)); }
    // Registrations are cleared so that the next start can expect exactly one. The host flag and
    // the query count are left as they were.
    void stopWatcher()
    {
        QVERIFY(watcherBus().unregisterService(StatusNotifierItem::kWatcherService));
        m_watcher.registrations.clear();
    }

    // Whatever the application was sent so far has been answered and its answers handled.
    void drainBus() const
    {
        // The result is ignored. What counts is the blocking round trip to the bus daemon:
        // messages queued for this connection ahead of the answer arrive first, and
        // processEvents() then runs their handlers. The trips after it do the same for what those
        // handlers sent to the watcher and for its answers.
        appBus().interface()->isServiceRegistered(StatusNotifierItem::kWatcherService);
        QCoreApplication::processEvents();
        watcherBus().interface()->isServiceRegistered(StatusNotifierItem::kWatcherService);
        appBus().interface()->isServiceRegistered(StatusNotifierItem::kWatcherService);
        QCoreApplication::processEvents();
    }

    // A call from the tray host to the application, answered while the event loop turns.
    QDBusMessage callApp(
        const QString &path, const QString &interface, const QString &method, const QVariantList &arguments = {}) const
    {
        // Addressed to the unique name of the application's connection, so it needs no well-known
        // name.
        QDBusMessage call = QDBusMessage::createMethodCall(appBus().baseService(), path, interface, method);
        call.setArguments(arguments);
        // The called object lives in this same thread, so a plain blocking call would keep it from
        // answering until the 5000 ms ran out. BlockWithGui keeps events running meanwhile. An
        // error or a timeout comes back as a message of type ErrorMessage.
        return hostBus().call(call, QDBus::BlockWithGui, 5000);
    }

    // A failed call gives an empty map, so the caller's comparisons fail on missing values.
    // Structured values such as ToolTip and IconPixmap are still in marshalled form inside the map
    // and need a qdbus_cast of their own.
    QVariantMap itemProperties() const
    {
        const QDBusMessage reply
            = callApp(StatusNotifierItem::kPath, kPropertiesInterface, QStringLiteral("GetAll"), {kItemInterface});
        return reply.type() == QDBusMessage::ReplyMessage ? qdbus_cast<QVariantMap>(reply.arguments().value(0))
                                                          : QVariantMap();
    }

    // Returns the revision and the requested item. The defaults ask for everything: from the root,
    // with no depth limit (-1) and no property filter (empty list).
    std::pair<uint, DBusMenuLayoutItem> layout(
        int parent = TrayMenu::RootId, int depth = -1, const QStringList &names = {}) const
    {
        const QDBusMessage reply = callApp(
            StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("GetLayout"), {parent, depth, names});
        // An error or an unexpected reply becomes revision 0 with an empty item. A test that needs
        // to see the error itself uses callApp() directly.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {0, {}};
        return {reply.arguments()[0].toUInt(), qdbus_cast<DBusMenuLayoutItem>(reply.arguments()[1])};
    }

    // Returns once the application has answered the event. The arguments follow the dbusmenu
    // signature: id, event name, data wrapped in a variant, and an unsigned timestamp, hence 0u
    // rather than 0.
    void clickEntry(int id) const
    {
        callApp(StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("Event"),
            {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    }

private slots:
    // A private session bus for this test only.
    void initTestCase()
    {
        m_address = m_bus.start();
        QVERIFY2(!m_address.isEmpty(), "dbus-daemon is missing");

        // connectToBus() files each connection under its name, which is how the accessors above
        // find it again.
        for (const QString &name :
            {QStringLiteral("vesk-tray-watcher"), QStringLiteral("vesk-tray-app"), QStringLiteral("vesk-tray-host")})
            QVERIFY(QDBusConnection::connectToBus(m_address, name).isConnected());
        // Exported before the service name is claimed, so whoever reacts to the name appearing
        // finds the object already in place.
        QVERIFY(watcherBus().registerObject(
            StatusNotifierItem::kWatcherPath, &m_watcher, QDBusConnection::ExportScriptableContents));
        StatusNotifierItem::registerTypes();
        DesktopWindowReady::instance().markReady();
    }

    void cleanupTestCase()
    {
        // Connections are closed before the daemon stops, so none outlives the bus it is attached
        // to.
        for (const QString &name :
            {QStringLiteral("vesk-tray-watcher"), QStringLiteral("vesk-tray-app"), QStringLiteral("vesk-tray-host")})
            QDBusConnection::disconnectFromBus(name);
        m_bus.stop();
    }

    void itemRegistersAndDescribesItself()
    {
        // The watcher is up before the item exists, and its host flag still has its initial value
        // of true, so the tray can become available without further steps.
        startWatcher();
        QWindow window;
        NativeDesktopShellHooks hooks(&window, appBus());
        hooks.initTray(DesktopShellIntegration::kTrayIconPath);
        hooks.setTrayMenu(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        hooks.setTooltip(QStringLiteral("QuenorVesk (3)"));
        QVERIFY(hooks.statusNotifierItem());
        QTRY_VERIFY(hooks.trayAvailable());
        // Registered by the application itself, under its unique name.
        QCOMPARE(m_watcher.registrations.size(), 1);
        QCOMPARE(m_watcher.registrations[0].first, appBus().baseService());
        QCOMPARE(m_watcher.registrations[0].second, appBus().baseService());

        const QVariantMap properties = itemProperties();
        QCOMPARE(properties.value(QStringLiteral("Id")).toString(), desktopEntryId());
        QCOMPARE(properties.value(QStringLiteral("Title")).toString(), QStringLiteral("QuenorVesk"));
        QCOMPARE(properties.value(QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
        QCOMPARE(properties.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        QCOMPARE(properties.value(QStringLiteral("ItemIsMenu")).toBool(), false);
        // An object path is a basic D-Bus type and comes out with value(). The tooltip below is a
        // structure and needs qdbus_cast.
        QCOMPARE(
            properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), StatusNotifierItem::kMenuPath);
        const auto toolTip = qdbus_cast<SniToolTip>(properties.value(QStringLiteral("ToolTip")));
        QCOMPARE(toolTip.title, QStringLiteral("QuenorVesk (3)"));

        // The icon in several sizes, ARGB32 in network byte order.
        const auto pixmaps = qdbus_cast<SniIconPixmaps>(properties.value(QStringLiteral("IconPixmap")));
        QVERIFY(!pixmaps.isEmpty());
        // Renders the same icon at a device pixel ratio of 1.0, so that the reference is 32 by 32
        // real pixels on a scaled display too.
        const QImage expected = QIcon(DesktopShellIntegration::kTrayIconPath)
                                    .pixmap(QSize(32, 32), 1.0)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        bool found = false;
        for (const SniIconPixmap &pixmap : pixmaps) {
            // Four bytes per pixel and no row padding: a 32 by 32 icon has to be exactly 4096
            // bytes. The offset computed below relies on this.
            QCOMPARE(pixmap.bytes.size(), qsizetype(pixmap.width) * pixmap.height * 4);
            if (pixmap.width != 32 || pixmap.height != 32)
                continue;
            found = true;
            const QRgb centre = expected.pixel(16, 16);
            // A fully transparent pixel would say little about the colour order, so the sample has
            // to have some opacity.
            QVERIFY(qAlpha(centre) > 0);
            // Byte offset of pixel (16, 16): 16 full rows of 32 plus 16 columns is 528 pixels,
            // times 4 is 2112.
            const auto *bytes = reinterpret_cast<const uchar *>(pixmap.bytes.constData()) + (16 * 32 + 16) * 4;
            // Network order puts alpha first, then red, green and blue, whatever the byte order of
            // the machine. Comparing single bytes instead of a 32-bit value keeps the check
            // independent of it.
            QCOMPARE((QList<int>{bytes[0], bytes[1], bytes[2], bytes[3]}),
                (QList<int>{qAlpha(centre), qRed(centre), qGreen(centre), qBlue(centre)}));
        }
        // The loop skips other sizes, so without this an icon set lacking 32 by 32 would pass
        // unchecked.
        QVERIFY(found);

        // A new count reaches the host's tooltip.
        HostEars ears;
        QVERIFY(hostBus().connect(appBus().baseService(), StatusNotifierItem::kPath, kItemInterface,
            QStringLiteral("NewToolTip"), &ears, SLOT(onNewToolTip())));
        hooks.setTooltip(QStringLiteral("QuenorVesk (4)"));
        QTRY_COMPARE(ears.toolTips, 1);
        // The signal carries no text, so the new tooltip is read back as a host would do it.
        QCOMPARE(qdbus_cast<SniToolTip>(itemProperties().value(QStringLiteral("ToolTip"))).title,
            QStringLiteral("QuenorVesk (4)"));
        stopWatcher();
    }

    void menuShowsTheLabelsOfTheLanguage()
    {
        // No watcher is started here: the menu answers calls whether or not the item is registered
        // anywhere.
        QWindow window;
        NativeDesktopShellHooks hooks(&window, appBus());
        hooks.initTray(DesktopShellIntegration::kTrayIconPath);
        hooks.setTrayMenu(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));

        const auto [revision, root] = layout();
        QCOMPARE(root.id, int(TrayMenu::RootId));
        QCOMPARE(root.properties.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
        QCOMPARE(labelsOf(root),
            (QStringList{QStringLiteral("Open QuenorVesk"), QStringLiteral("-"), QStringLiteral("Quit")}));
        // Entry 1 is the separator. Indexing is possible because the comparison above has
        // established that there are three entries.
        QCOMPARE(root.children[1].properties.value(QStringLiteral("enabled")).toBool(), false);
        QCOMPARE(root.children[0].properties.value(QStringLiteral("enabled")).toBool(), true);

        HostEars ears;
        QVERIFY(hostBus().connect(appBus().baseService(), StatusNotifierItem::kMenuPath, kMenuInterface,
            QStringLiteral("LayoutUpdated"), &ears, SLOT(onLayoutUpdated(uint, int))));
        // The same labels again change nothing; new ones are announced.
        hooks.setTrayMenu(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        hooks.setTrayMenu(QStringLiteral("Ouvrir QuenorVesk"), QStringLiteral("Quitter"));
        QTRY_COMPARE(ears.layoutRevisions.size(), 1);
        const auto [frenchRevision, french] = layout();
        // The announced revision has to equal the one GetLayout now returns, as that is how a host
        // knows which layout it holds.
        QCOMPARE(ears.layoutRevisions[0], frenchRevision);
        QVERIFY(frenchRevision > revision);
        QCOMPARE(labelsOf(french),
            (QStringList{QStringLiteral("Ouvrir QuenorVesk"), QStringLiteral("-"), QStringLiteral("Quitter")}));

        // One entry, no levels below the root, only the properties asked for.
        QCOMPARE(layout(TrayMenu::QuitId).second.properties.value(QStringLiteral("label")).toString(),
            QStringLiteral("Quitter"));
        // Depth 0 means the item alone, so the root comes back without its three entries.
        QVERIFY(layout(TrayMenu::RootId, 0).second.children.isEmpty());
        QCOMPARE(layout(TrayMenu::RootId, -1, {QStringLiteral("label")}).second.children[0].properties.keys(),
            QStringList{QStringLiteral("label")});
        // No menu entry has the id 42. The request has to fail rather than return an empty layout,
        // and the raw reply is needed to see that.
        const QDBusMessage unknown = callApp(
            StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("GetLayout"), {42, -1, QStringList()});
        QCOMPARE(unknown.type(), QDBusMessage::ErrorMessage);

        // Unlike GetLayout, a group request leaves out unknown ids instead of failing: two ids are
        // asked for and one entry comes back. The id list is wrapped with fromValue() because
        // QVariant has no implicit conversion from QList<int>.
        const QDBusMessage group
            = callApp(StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("GetGroupProperties"),
                {QVariant::fromValue(QList<int>{TrayMenu::OpenId, 42}), QStringList{QStringLiteral("label")}});
        const auto entries = qdbus_cast<QList<DBusMenuItemProperties>>(group.arguments().value(0));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].properties.value(QStringLiteral("label")).toString(), QStringLiteral("Ouvrir QuenorVesk"));
    }

    void clicksAndActivationReachTheWindow()
    {
        WindowWithTray shell(appBus());
        QWindow &window = shell.window;
        DesktopShellIntegration &integration = shell.integration;
        // Records the keys of chosen menu entries, so the end of the test can tell a menu choice
        // from the window merely being shown.
        QSignalSpy chosen(integration.hooks(), &DesktopShellHooks::trayMenuChosen);
        QVERIFY(!window.isVisible());

        // The primary button on the icon shows the window.
        QCOMPARE(callApp(StatusNotifierItem::kPath, kItemInterface, QStringLiteral("Activate"), {0, 0}).type(),
            QDBusMessage::ReplyMessage);
        QTRY_VERIFY(window.isVisible());
        // Hidden again so that the later wait for visibility can only be satisfied by the menu's
        // Open entry.
        window.hide();
        // The middle button and a request to pop up a menu of our own do nothing.
        callApp(StatusNotifierItem::kPath, kItemInterface, QStringLiteral("SecondaryActivate"), {0, 0});
        callApp(StatusNotifierItem::kPath, kItemInterface, QStringLiteral("ContextMenu"), {0, 0});

        clickEntry(TrayMenu::OpenId);
        QTRY_VERIFY(window.isVisible());
        // Neither the separator nor other events choose anything.
        clickEntry(TrayMenu::SeparatorId);
        // Sent for the Quit entry, where mistaking a hover for a click would show up as a second
        // choice.
        callApp(StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("Event"),
            {int(TrayMenu::QuitId), QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(QString())), 0u});
        // Each call above has been answered by now, so the count is settled. The one choice is the
        // click on Open; Activate showed the window without going through the menu.
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toString(), TrayMenu::kOpenKey);
    }

    void hostsAndWatchersComeAndGo()
    {
        QWindow window;
        NativeDesktopShellHooks hooks(&window, appBus());
        hooks.initTray(DesktopShellIntegration::kTrayIconPath);
        // The item exists as soon as there is a bus. Being available is a separate matter that
        // needs both a watcher and a host.
        QVERIFY(hooks.statusNotifierItem());
        QVERIFY(!hooks.trayAvailable());

        // A watcher starting later gets the item; without a host nothing shows it.
        drainBus(); // the first attempt has found no watcher
        // Set before the name is claimed, because the application may ask as soon as the watcher
        // appears. The counter is zeroed for the exact check below.
        m_watcher.host = false;
        m_watcher.hostQueries = 0;
        startWatcher();
        QTRY_COMPARE(m_watcher.registrations.size(), 1);
        QTRY_COMPARE(m_watcher.hostQueries, 1);
        QVERIFY(!hooks.trayAvailable());

        // The signal only prompts the application; the answer it acts on is the property it then
        // reads.
        m_watcher.setHost(true);
        QTRY_VERIFY(hooks.trayAvailable());
        m_watcher.setHost(false);
        QTRY_VERIFY(!hooks.trayAvailable());
        m_watcher.setHost(true);
        QTRY_VERIFY(hooks.trayAvailable());

        // Only the watcher speaks for its hosts: a signal from anyone else asks nothing.
        const int queries = m_watcher.hostQueries;
        hostBus().send(QDBusMessage::createSignal(StatusNotifierItem::kWatcherPath,
            StatusNotifierItem::kWatcherInterface, QStringLiteral("StatusNotifierHostUnregistered")));
        // A round trip on the sending connection: once the daemon answers, it has already taken in
        // the signal sent before, so that one comes ahead of the genuine signal that follows.
        hostBus().interface()->isServiceRegistered(StatusNotifierItem::kWatcherService);
        // The host was present already, so this changes nothing but serves as a marker. One
        // genuine signal costs one query; had the foreign signal been heeded as well, the count
        // would reach queries + 2.
        m_watcher.setHost(true);
        QTRY_COMPARE(m_watcher.hostQueries, queries + 1);
        // Gives a surplus query time to arrive before the count is checked again.
        drainBus();
        QCOMPARE(m_watcher.hostQueries, queries + 1);
        QVERIFY(hooks.trayAvailable());
        stopWatcher();
        QTRY_VERIFY(!hooks.trayAvailable());

        // A watcher that restarts is told again.
        m_watcher.host = true;
        startWatcher();
        QTRY_COMPARE(m_watcher.registrations.size(), 1);
        QTRY_VERIFY(hooks.trayAvailable());
        stopWatcher();
        QTRY_VERIFY(!hooks.trayAvailable());
    }

    void noBusNoTray()
    {
        QWindow window;
        // No connection was ever made under this name, so Qt hands back a disconnected one. The
        // calls that follow have to cope with there being no item behind them.
        NativeDesktopShellHooks hooks(&window, QDBusConnection(QStringLiteral("vesk-no-bus")));
        hooks.initTray(DesktopShellIntegration::kTrayIconPath);
        hooks.setTrayMenu(QStringLiteral("Open QuenorVesk"), QStringLiteral("Quit"));
        hooks.setTooltip(QStringLiteral("QuenorVesk"));
        QVERIFY(!hooks.statusNotifierItem());
        QVERIFY(!hooks.trayAvailable());
    }

    // Quitting stops the application's event loops for good: these run last.
    void withoutAHostClosingQuits()
    {
        startWatcher();
        // Set before the integration is built, so its first query already learns that no host is
        // there.
        m_watcher.host = false;
        WindowWithTray shell(appBus());
        QWindow &window = shell.window;
        DesktopShellIntegration &integration = shell.integration;
        window.show();
        QTRY_COMPARE(m_watcher.registrations.size(), 1);
        QTRY_VERIFY(m_watcher.hostQueries > 0);
        window.close();
        QTRY_VERIFY(!window.isVisible());
        // Close-to-tray is on in this fixture, yet with no host there is no tray to hide in.
        QVERIFY(!integration.hooks()->trayAvailable());
        stopWatcher();
    }

    void quitFromTheMenu()
    {
        startWatcher();
        m_watcher.host = true;
        WindowWithTray shell(appBus());
        QWindow &window = shell.window;
        DesktopShellIntegration &integration = shell.integration;
        window.show();
        QTRY_VERIFY(integration.hooks()->trayAvailable());

        // With a tray, closing only hides.
        window.close();
        QTRY_VERIFY(!window.isVisible());
        // Shown again so that the disappearance awaited below is the work of the Quit entry and
        // not of the earlier close.
        window.show();

        QDBusMessage click = QDBusMessage::createMethodCall(
            appBus().baseService(), StatusNotifierItem::kMenuPath, kMenuInterface, QStringLiteral("Event"));
        click.setArguments(
            {int(TrayMenu::QuitId), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
        // Unlike clickEntry(), send() does not wait for an answer, so nothing here depends on a
        // reply from an application that is shutting down.
        hostBus().send(click);
        QTRY_VERIFY(!window.isVisible());
        // The icon leaves the tray with the application.
        QVERIFY(!integration.hooks()->trayAvailable());
        // Besides reporting no tray, the item has to be gone from the bus, so that a host calling
        // its path no longer finds an object there.
        QVERIFY(!appBus().objectRegisteredAt(StatusNotifierItem::kPath));
        stopWatcher();
    }
};

VESK_TEST_MAIN(TestStatusNotifier)
#include "tst_status_notifier.moc"
