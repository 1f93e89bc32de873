#pragma once

#include "core/desktop/tray_menu.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace vesk {

// One picture of an icon: (iiay), ARGB32 pixels in network byte order.
struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using SniIconPixmaps = QList<SniIconPixmap>;

// The tooltip: (sa(iiay)ss), icon name, icon pictures, title, description.
struct SniToolTip {
    QString iconName;
    SniIconPixmaps icon;
    QString title;
    QString description;
};

QDBusArgument &operator<<(QDBusArgument &argument, const SniIconPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniIconPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip);

} // namespace vesk

Q_DECLARE_METATYPE(vesk::SniIconPixmap)
Q_DECLARE_METATYPE(vesk::SniToolTip)

namespace vesk {

// The application's tray icon without a widgets toolkit: a status notifier item
// (org.kde.StatusNotifierItem) on the session bus with its menu, announced to the status notifier
// watcher. A tray host draws it; pressing it comes back as `activated`, the menu as
// `TrayMenu::chosen`. It follows the watcher coming and going: the icon counts as shown only while
// a watcher holds our registration and says a host is there.
class StatusNotifierItem : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(vesk::SniIconPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(vesk::SniIconPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(vesk::SniIconPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(vesk::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menuPath)

public:
    static inline const QString kPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString kMenuPath = QStringLiteral("/MenuBar");
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
    static inline const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

    // `id` names the application to the host, `title` is its readable name. The icon file is read
    // when a host first asks for it: without a tray, neither it nor its image plugin is loaded.
    StatusNotifierItem(QDBusConnection connection, const QString &id, const QString &title, const QString &iconPath,
        QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item and its menu on the bus and registers it with the watcher, now and each time
    // a watcher appears. False when there is no bus or the paths are taken.
    bool start();
    // Takes the item off the bus at once (the application is quitting).
    void withdraw();

    void setToolTip(const QString &text);
    TrayMenu &menu() { return m_menu; }
    // Whether a tray host shows the item.
    [[nodiscard]] bool isShown() const { return m_registered && m_hostRegistered; }

    static void registerTypes();

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return {}; }
    SniIconPixmaps iconPixmap() const;
    SniIconPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const { return {QString(), {}, m_toolTip, QString()}; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menuPath() const { return QDBusObjectPath(kMenuPath); }

public slots:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);

    // The icon was pressed with the primary button.
    void activated();
    void shownChanged(bool shown);

private slots:
    void onWatcherOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);
    void onHostsChanged();

private:
    QCoro::Task<> registerWithWatcher(quint64 generation);
    QCoro::Task<> readHostRegistered(quint64 generation);
    void setState(bool registered, bool hostRegistered);

    QDBusConnection m_connection;
    QString m_id;
    QString m_title;
    QString m_iconPath;
    mutable std::optional<SniIconPixmaps> m_pixmaps;
    QString m_toolTip;
    TrayMenu m_menu;
    bool m_started = false;
    // Bumped when the watcher changes owner and when the item is withdrawn: answers for an
    // earlier generation are dropped.
    quint64 m_generation = 0;
    // The latest question about hosts: only its answer counts.
    quint64 m_hostQuery = 0;
    bool m_registered = false;
    bool m_hostRegistered = false;
};

} // namespace vesk
