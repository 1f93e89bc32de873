/*
 * Describes a fixed three-entry menu to a tray host and turns the host's clicks into a signal. The
 * stream operators convert the menu's structures to and from D-Bus, and must be registered before
 * such values cross the bus. Layout and property requests are built on demand by `layoutOf` and
 * `propertiesOf` from the two stored labels, so no menu tree is kept in step. Single and grouped
 * events both pass through `handleEvent`, which queues `chosen` instead of emitting it during the
 * call.
 */
#include "core/desktop/tray_menu.h"

#include <QDBusMetaType>
#include <QMetaObject>

namespace vesk {

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // D-Bus signatures cannot describe a type that contains itself, so children travel as
    // variants. Naming the element type gives even an empty array a valid signature, as for the
    // entries without children.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Without this, decoding into an item already in use would add the new children to the old
    // ones.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Unwrapping the variant runs this same operator on the child, so nested levels are read
        // recursively.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemPropertyNames &item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemPropertyNames &item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

namespace {

// Menu labels mark their access key with an underscore; ours have none, so a literal one is
// doubled.
QString menuLabel(const QString &text)
{
    QString label = text;
    return label.replace(QLatin1Char('_'), QStringLiteral("__"));
}

} // namespace

TrayMenu::TrayMenu(QObject *parent) : QObject(parent)
{
    registerTypes();
}

void TrayMenu::registerTypes()
{
    // A local static is initialised once, even with concurrent first calls, so constructing
    // several menus registers the types a single time. The lists are registered as well because
    // each is a metatype of its own.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<DBusMenuItemPropertyNames>();
        qDBusRegisterMetaType<QList<DBusMenuItemPropertyNames>>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<QList<DBusMenuEvent>>();
        return true;
    }();
    Q_UNUSED(registered);
}

void TrayMenu::setLabels(const QString &openLabel, const QString &quitLabel)
{
    // Setting the same labels again neither raises the revision nor makes the host fetch the
    // layout.
    if (openLabel == m_openLabel && quitLabel == m_quitLabel)
        return;
    m_openLabel = openLabel;
    m_quitLabel = quitLabel;
    // Raised before the signal, so a host that reads the layout in response gets the number just
    // announced: the first change goes from 1 to 2. Naming the root covers the whole menu.
    ++m_revision;
    emit LayoutUpdated(m_revision, RootId);
}

// Builds the full set for the entry, then narrows it to the requested names. Names the entry lacks
// are left out, and an unknown id gives an empty map, so callers test `isEntry` themselves when
// they must tell the two apart.
QVariantMap TrayMenu::propertiesOf(int id, const QStringList &names) const
{
    QVariantMap all;
    switch (id) {
    case RootId: all.insert(QStringLiteral("children-display"), QStringLiteral("submenu")); break;
    case OpenId:
    case QuitId:
        // A label such as `My_App` is sent as `My__App`, which the host draws with one underscore.
        all.insert(QStringLiteral("label"), menuLabel(id == OpenId ? m_openLabel : m_quitLabel));
        all.insert(QStringLiteral("enabled"), true);
        all.insert(QStringLiteral("visible"), true);
        break;
    case SeparatorId:
        all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        all.insert(QStringLiteral("enabled"), false);
        all.insert(QStringLiteral("visible"), true);
        break;
    default: break;
    }
    // An empty list of names asks for every property.
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString &name : names) {
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    }
    return wanted;
}

DBusMenuLayoutItem TrayMenu::layoutOf(int id, int depth, const QStringList &names) const
{
    DBusMenuLayoutItem item{id, propertiesOf(id, names), {}};
    // A depth of -1 means all levels; the entries under the root are the only ones with none below.
    if (id == RootId && depth != 0) {
        // With depth 1 the children are built at 0; with -1 they are built at -2, which is
        // harmless because only the root descends. Depth 0 gives the root alone. The list order is
        // the order on screen.
        for (const int child : {OpenId, SeparatorId, QuitId})
            item.children.append(layoutOf(child, depth - 1, names));
    }
    return item;
}

uint TrayMenu::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames, DBusMenuLayoutItem &layout)
{
    if (!isEntry(parentId)) {
        // An error reply needs a D-Bus call to answer, so a direct C++ caller just gets the
        // revision and an untouched `layout`. On the bus the error takes the place of the returned
        // value.
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(parentId));
        return m_revision;
    }
    layout = layoutOf(parentId, recursionDepth, propertyNames);
    return m_revision;
}

QList<DBusMenuItemProperties> TrayMenu::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    QList<DBusMenuItemProperties> result;
    for (const int id : ids) {
        if (isEntry(id))
            result.append({id, propertiesOf(id, propertyNames)});
    }
    return result;
}

QDBusVariant TrayMenu::GetProperty(int id, const QString &name)
{
    // An empty name still makes a list of one, so it ends in the error below and does not select
    // all properties.
    const QVariantMap properties = propertiesOf(id, {name});
    if (!isEntry(id) || !properties.contains(name)) {
        if (calledFromDBus())
            sendErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("No property %1 on menu entry %2").arg(name).arg(id));
        return QDBusVariant(QString());
    }
    return QDBusVariant(properties.value(name));
}

// The result tells whether the entry exists, not whether anything happened: hovering, or clicking
// the separator, returns true without a signal.
bool TrayMenu::handleEvent(int id, const QString &eventId)
{
    if (!isEntry(id))
        return false;
    if (eventId != QStringLiteral("clicked") || (id != OpenId && id != QuitId))
        return true;
    // Copied into the lambda because that runs after this function has returned. With `this` as
    // context, the queued call is dropped if the menu is destroyed first.
    const QString key = id == OpenId ? kOpenKey : kQuitKey;
    // After the reply: quitting destroys the window, and may end the process, from this event.
    QMetaObject::invokeMethod(
        this, [this, key] { emit chosen(key); }, Qt::QueuedConnection);
    return true;
}

void TrayMenu::Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp)
{
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    handleEvent(id, eventId);
}

QList<int> TrayMenu::EventGroup(const QList<DBusMenuEvent> &events)
{
    QList<int> idErrors;
    for (const DBusMenuEvent &event : events) {
        // A bad id does not stop the rest: clicks on 9 and 3 return {9} and still queue quit.
        if (!handleEvent(event.id, event.eventId))
            idErrors.append(event.id);
    }
    return idErrors;
}

bool TrayMenu::AboutToShow(int id)
{
    Q_UNUSED(id);
    // The layout is always current: the host never needs to fetch it again on opening.
    return false;
}

QList<int> TrayMenu::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    idErrors.clear();
    for (const int id : ids) {
        if (!isEntry(id))
            idErrors.append(id);
    }
    // Empty because no entry needs refreshing; unknown ids are reported through `idErrors`, so
    // asking for 1 and 7 puts 7 there.
    return {};
}

} // namespace vesk
