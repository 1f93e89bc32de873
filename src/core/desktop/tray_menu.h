#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vesk {

// One entry of a menu layout and the entries under it: (ia{sv}av), each child wrapped in a variant.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// The properties of one entry: (ia{sv}).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};

// Names of properties an entry lost: (ias).
struct DBusMenuItemPropertyNames {
    int id = 0;
    QStringList names;
};

// One event of a group: (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemProperties &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemPropertyNames &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemPropertyNames &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

} // namespace vesk

Q_DECLARE_METATYPE(vesk::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(vesk::DBusMenuItemProperties)
Q_DECLARE_METATYPE(vesk::DBusMenuItemPropertyNames)
Q_DECLARE_METATYPE(vesk::DBusMenuEvent)

namespace vesk {

// The tray icon's menu, served to the tray host over the session bus (com.canonical.dbusmenu):
// "open", a disabled separator, "quit". The host draws it; a click comes back as `chosen`.
class TrayMenu : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    static inline const QString kOpenKey = QStringLiteral("open");
    static inline const QString kQuitKey = QStringLiteral("quit");
    enum EntryId { RootId = 0, OpenId = 1, SeparatorId = 2, QuitId = 3 };

    explicit TrayMenu(QObject *parent = nullptr);

    // Puts new labels on the entries; the host is told to read the layout again when they change.
    void setLabels(const QString &openLabel, const QString &quitLabel);
    [[nodiscard]] uint revision() const { return m_revision; }

    // Registers the D-Bus types of the menu; the item and tests call it before using them.
    static void registerTypes();

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    Q_SCRIPTABLE uint GetLayout(
        int parentId, int recursionDepth, const QStringList &propertyNames, vesk::DBusMenuLayoutItem &layout);
    Q_SCRIPTABLE QList<vesk::DBusMenuItemProperties> GetGroupProperties(
        const QList<int> &ids, const QStringList &propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const QList<vesk::DBusMenuEvent> &events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const QList<vesk::DBusMenuItemProperties> &updatedProps,
        const QList<vesk::DBusMenuItemPropertyNames> &removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

    // An entry was clicked: `kOpenKey` or `kQuitKey`.
    void chosen(const QString &key);

private:
    static bool isEntry(int id) { return id >= RootId && id <= QuitId; }
    QVariantMap propertiesOf(int id, const QStringList &names) const;
    DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList &names) const;
    bool handleEvent(int id, const QString &eventId);

    QString m_openLabel;
    QString m_quitLabel;
    uint m_revision = 1;
};

} // namespace vesk
