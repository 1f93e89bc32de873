/*
 * Offers a tray icon by exporting an item and its menu on D-Bus and announcing the item to the
 * desktop's watcher. After start has sent the first registration, owner changes and host signals
 * from the bus lead to new calls. Replies arrive in coroutines, so each is matched against
 * m_generation, and host answers also against m_hostQuery, before it may touch the state. Both
 * flags are changed through setState, which reports the combined result as shownChanged.
 */
#include "core/desktop/status_notifier_item.h"

#include "core/state/lifetime_guard.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QtEndian>

namespace vesk {

// The order of the fields is the D-Bus signature, so this writer and the reader below have to
// change together.
QDBusArgument &operator<<(QDBusArgument &argument, const SniIconPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniIconPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

namespace {

constexpr int kWatcherCallTimeoutMs = 5000;
// Panels draw tray icons from 16 to 24 pixels, more on dense screens; the host picks the nearest.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

SniIconPixmaps iconPixmaps(const QIcon &icon)
{
    SniIconPixmaps pixmaps;
    for (const int size : kIconSizes) {
        // The icon may return a smaller picture than asked for, so the sizes below come from the
        // image. A file that cannot be loaded gives null images and, in the end, an empty list.
        const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        // Four bytes a pixel: 22 by 22 takes 1936. The pixel 0xFF102030 goes out as FF 10 20 30
        // whatever the machine's byte order.
        QByteArray bytes(qsizetype(image.width()) * image.height() * 4, Qt::Uninitialized);
        auto *out = reinterpret_cast<uchar *>(bytes.data());
        // Row by row: a line of the image may be longer than its pixels.
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, out += 4)
                qToBigEndian<quint32>(line[x], out);
        }
        pixmaps.append({image.width(), image.height(), bytes});
    }
    return pixmaps;
}

QDBusMessage watcherCall(const QString &interface, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        StatusNotifierItem::kWatcherService, StatusNotifierItem::kWatcherPath, interface, method);
    // A missing watcher is a desktop without a tray, not one to start.
    call.setAutoStartService(false);
    return call;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(
    QDBusConnection connection, const QString &id, const QString &title, const QString &iconPath, QObject *parent)
    : QObject(parent), m_connection(std::move(connection)), m_id(id), m_title(title), m_iconPath(iconPath)
{
    registerTypes();
}

SniIconPixmaps StatusNotifierItem::iconPixmap() const
{
    // An empty result is kept too, so an unreadable file is tried once, and a file changed later
    // is not picked up.
    if (!m_pixmaps)
        m_pixmaps = iconPixmaps(QIcon(m_iconPath));
    return *m_pixmaps;
}

StatusNotifierItem::~StatusNotifierItem()
{
    withdraw();
}

void StatusNotifierItem::registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SniIconPixmap>();
        qDBusRegisterMetaType<SniIconPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
    TrayMenu::registerTypes();
}

// True means that the objects are on the bus, not that an icon is visible; shownChanged tells that
// later. A second call while started changes nothing.
bool StatusNotifierItem::start()
{
    if (m_started || !m_connection.isConnected())
        return m_started;
    constexpr auto exported = QDBusConnection::ExportScriptableContents;
    if (!m_connection.registerObject(kMenuPath, &m_menu, exported))
        return false;
    if (!m_connection.registerObject(kPath, this, exported)) {
        m_connection.unregisterObject(kMenuPath);
        return false;
    }
    m_started = true;

    // Watching begins before the first registration, so a watcher that appears in between is not
    // missed.
    auto *watcher
        = new QDBusServiceWatcher(kWatcherService, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierItem::onWatcherOwnerChanged);
    // Bound to the owner of the watcher's name: nobody else can claim that a host came or went.
    for (const QString &name :
        {QStringLiteral("StatusNotifierHostRegistered"), QStringLiteral("StatusNotifierHostUnregistered")})
        m_connection.connect(kWatcherService, kWatcherPath, kWatcherInterface, name, this, SLOT(onHostsChanged()));

    // A watcher already running answers; otherwise the owner change above starts over later.
    registerWithWatcher(m_generation);
    return true;
}

void StatusNotifierItem::withdraw()
{
    if (!m_started)
        return;
    // Cleared before setState emits, so a receiver that calls withdraw again returns at once. The
    // new generation voids replies still on their way.
    m_started = false;
    ++m_generation;
    m_connection.unregisterObject(kPath);
    m_connection.unregisterObject(kMenuPath);
    setState(false, false);
}

void StatusNotifierItem::setToolTip(const QString &text)
{
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    emit NewToolTip();
}

// When a watcher quits and another starts later, the first call has an empty newOwner and just
// clears the state; the second registers again.
void StatusNotifierItem::onWatcherOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner)
{
    Q_UNUSED(service);
    Q_UNUSED(oldOwner);
    if (!m_started)
        return;
    // A new watcher knows nothing of us, and a vanished one shows nothing.
    ++m_generation;
    setState(false, false);
    if (!newOwner.isEmpty())
        registerWithWatcher(m_generation);
}

// Both host signals land here. One host leaving may leave another behind, so the watcher is asked
// again. Before registration there is no need, as registering asks by itself.
void StatusNotifierItem::onHostsChanged()
{
    if (m_started && m_registered)
        readHostRegistered(m_generation);
}

QCoro::Task<> StatusNotifierItem::registerWithWatcher(quint64 generation)
{
    const LifetimeGuard guard(this);
    try {
        QDBusMessage call = watcherCall(kWatcherInterface, QStringLiteral("RegisterStatusNotifierItem"));
        call << m_connection.baseService();
        const QDBusMessage reply = co_await m_connection.asyncCall(call, kWatcherCallTimeoutMs);
        // The guard comes first: once the item is gone, m_generation must not be read.
        if (!guard.alive() || generation != m_generation || reply.type() != QDBusMessage::ReplyMessage)
            co_return;
        // The host flag is still false here, so the icon counts as shown only after the next
        // answer.
        setState(true, m_hostRegistered);
        co_await readHostRegistered(generation);
    } catch (...) {
        // No watcher, or a broken one: there is no tray, and closing quits.
    }
}

QCoro::Task<> StatusNotifierItem::readHostRegistered(quint64 generation)
{
    const LifetimeGuard guard(this);
    const quint64 query = ++m_hostQuery;
    try {
        QDBusMessage call = watcherCall(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusMessage reply = co_await m_connection.asyncCall(call, kWatcherCallTimeoutMs);
        if (!guard.alive() || generation != m_generation || query != m_hostQuery)
            co_return;
        // An error reply can carry arguments too, so the type is tested first. Get wraps its value
        // in a variant, which is unpacked here; an error counts as no host.
        const bool host = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
        setState(m_registered, host);
    } catch (...) {
        // As if no host were there.
    }
}

// Both flags are stored before the signal, so a receiver sees the new isShown. Going from neither
// flag to registered emits nothing; adding a host then emits shownChanged(true).
void StatusNotifierItem::setState(bool registered, bool hostRegistered)
{
    const bool wasShown = isShown();
    m_registered = registered;
    m_hostRegistered = hostRegistered;
    if (isShown() != wasShown)
        emit shownChanged(isShown());
}

void StatusNotifierItem::Activate(int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    emit activated();
}

void StatusNotifierItem::SecondaryActivate(int x, int y)
{
    // The middle button: nothing to do.
    Q_UNUSED(x);
    Q_UNUSED(y);
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    // The host opens the menu itself from the `Menu` path; without a widgets toolkit there is no
    // menu of ours to pop up.
    Q_UNUSED(x);
    Q_UNUSED(y);
}

// Scrolling does nothing, but the slot has to exist for a host's call to get a normal reply
// instead of an error.
void StatusNotifierItem::Scroll(int delta, const QString &orientation)
{
    Q_UNUSED(delta);
    Q_UNUSED(orientation);
}

} // namespace vesk
