#include "atspi_reader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariant>

namespace vesk::test {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr int kCallTimeoutMs = 5000;

QDBusMessage call(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
    const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

QVariant firstResult(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

QVariant property(const QDBusConnection &bus, const QString &service, const QString &path, const QString &interface,
    const QString &name)
{
    const QVariant value = firstResult(call(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"), {interface, name}));
    return value.value<QDBusVariant>().variant();
}

} // namespace

QString AtSpiNode::describe() const
{
    static const QList<std::pair<State, const char *>> shown = {{Focusable, "focusable"}, {Focused, "focused"},
        {Enabled, "enabled"}, {Checkable, "checkable"}, {Checked, "checked"}, {Selected, "selected"},
        {Expandable, "expandable"}, {Expanded, "expanded"}, {Editable, "editable"}, {Modal, "modal"}};
    QStringList flags;
    for (const auto &[state, label] : shown) {
        if (has(state))
            flags << QString::fromLatin1(label);
    }
    if (!actions.isEmpty())
        flags << QStringLiteral("actions=") + actions.join(QLatin1Char('+'));
    return QStringLiteral("%1%2 \"%3\" [%4] %5x%6")
        .arg(QString(depth * 2, QLatin1Char(' ')), role, name, flags.join(QLatin1Char(' ')))
        .arg(extents.width())
        .arg(extents.height());
}

bool AtSpiReader::connect()
{
    const QDBusMessage reply = call(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QString address = firstResult(reply).toString();
    if (address.isEmpty()) {
        m_error = QStringLiteral("no accessibility bus on the session bus: ") + reply.errorMessage();
        return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("vesk-atspi-reader"));
    if (!bus.isConnected()) {
        m_error = QStringLiteral("cannot connect to the accessibility bus: ") + bus.lastError().message();
        return false;
    }
    m_bus = bus;
    return true;
}

std::optional<AtSpiNode> AtSpiReader::application(qint64 pid)
{
    if (!m_bus)
        return std::nullopt;
    const QStringList names
        = firstResult(call(*m_bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames")))
              .toStringList();
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1Char(':')))
            continue;
        const QVariant owner
            = firstResult(call(*m_bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {name}));
        if (!owner.isValid() || owner.toLongLong() != pid)
            continue;
        AtSpiNode root = read(name, kRootPath);
        if (root.role == QStringLiteral("application"))
            return root;
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> AtSpiReader::children(const QString &service, const QString &path)
{
    QList<std::pair<QString, QString>> found;
    const QVariant result = firstResult(call(*m_bus, service, path, kAccessible, QStringLiteral("GetChildren")));
    if (!result.canConvert<QDBusArgument>())
        return found;
    const auto argument = result.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        argument.beginStructure();
        argument >> childService >> childPath;
        argument.endStructure();
        found.append({childService, childPath.path()});
    }
    argument.endArray();
    return found;
}

AtSpiNode AtSpiReader::read(const QString &service, const QString &path, int depth)
{
    AtSpiNode node;
    node.service = service;
    node.path = path;
    node.depth = depth;
    if (!m_bus)
        return node;
    const QDBusConnection &bus = *m_bus;
    node.role = firstResult(call(bus, service, path, kAccessible, QStringLiteral("GetRoleName"))).toString();
    node.name = property(bus, service, path, kAccessible, QStringLiteral("Name")).toString();
    const auto states
        = qdbus_cast<QList<uint>>(firstResult(call(bus, service, path, kAccessible, QStringLiteral("GetState"))));
    for (qsizetype i = 0; i < states.size() && i < 2; ++i)
        node.states |= quint64(states.at(i)) << (32 * i);
    // What is not shown is listed by its role and name only: reading it all makes a long page slow.
    if (!node.has(AtSpiNode::Showing) && path != kRootPath)
        return node;
    node.interfaces
        = firstResult(call(bus, service, path, kAccessible, QStringLiteral("GetInterfaces"))).toStringList();
    if (node.interfaces.contains(QStringLiteral("org.a11y.atspi.Action"))) {
        const QVariant result = firstResult(
            call(bus, service, path, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions")));
        if (result.canConvert<QDBusArgument>()) {
            const auto argument = result.value<QDBusArgument>();
            argument.beginArray();
            while (!argument.atEnd()) {
                QString name;
                QString description;
                QString keys;
                argument.beginStructure();
                argument >> name >> description >> keys;
                argument.endStructure();
                node.actions << name;
            }
            argument.endArray();
        }
    }
    if (node.interfaces.contains(QStringLiteral("org.a11y.atspi.Component"))) {
        const QVariant result = firstResult(call(bus, service, path, QStringLiteral("org.a11y.atspi.Component"),
            QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))}));
        if (result.canConvert<QDBusArgument>()) {
            const auto argument = result.value<QDBusArgument>();
            int x = 0;
            int y = 0;
            int width = 0;
            int height = 0;
            argument.beginStructure();
            argument >> x >> y >> width >> height;
            argument.endStructure();
            node.extents = QRect(x, y, width, height);
        }
    }
    if (node.interfaces.contains(QStringLiteral("org.a11y.atspi.Text"))) {
        node.text = firstResult(call(bus, service, path, QStringLiteral("org.a11y.atspi.Text"),
                                    QStringLiteral("GetText"), {QVariant::fromValue(0), QVariant::fromValue(-1)}))
                        .toString();
    }
    return node;
}

QList<AtSpiNode> AtSpiReader::walk(const AtSpiNode &root, int maxObjects)
{
    QList<AtSpiNode> found;
    if (!m_bus)
        return found;
    QList<AtSpiNode> pending{root};
    while (!pending.isEmpty() && found.size() < maxObjects) {
        AtSpiNode node = pending.takeLast();
        const bool descend = node.path == root.path || node.has(AtSpiNode::Showing);
        found.append(node);
        if (!descend)
            continue;
        const auto kids = children(node.service, node.path);
        // Depth first in reading order: the first child is taken next.
        for (auto child = kids.crbegin(); child != kids.crend(); ++child)
            pending.append(read(child->first, child->second, node.depth + 1));
    }
    return found;
}

bool AtSpiReader::doAction(const AtSpiNode &node, const QString &action)
{
    const int index = int(node.actions.indexOf(action));
    if (!m_bus || index < 0)
        return false;
    return firstResult(call(*m_bus, node.service, node.path, QStringLiteral("org.a11y.atspi.Action"),
                           QStringLiteral("DoAction"), {QVariant::fromValue(index)}))
        .toBool();
}

bool AtSpiReader::setText(const AtSpiNode &node, const QString &text)
{
    if (!m_bus)
        return false;
    return firstResult(call(*m_bus, node.service, node.path, QStringLiteral("org.a11y.atspi.EditableText"),
                           QStringLiteral("SetTextContents"), {text}))
        .toBool();
}

bool AtSpiReader::grabFocus(const AtSpiNode &node)
{
    if (!m_bus)
        return false;
    return firstResult(
        call(*m_bus, node.service, node.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus")))
        .toBool();
}

} // namespace vesk::test
