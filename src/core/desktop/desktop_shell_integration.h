#pragma once

#include <QCoro/QCoroTask>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vesk {

class DesktopShellHooks;

// The main window's life on the desktop: the tray icon and its menu, the unread count in the
// title, the tray tooltip and the launcher badge, hiding to the tray on close when the user wishes
// so, attention requests for ringing calls, and launch at sign-in.
class DesktopShellIntegration : public QObject {
    Q_OBJECT

public:
    static inline const QString kTrayIconPath = QStringLiteral(":/assets/icons/tray_icon.svg");

    // Where the unread count comes from: `count` is read at every emission of `changed` by
    // `notifier`.
    struct UnreadSource {
        QPointer<QObject> notifier;
        QMetaMethod changed;
        std::function<int()> count;
    };

    DesktopShellIntegration(std::unique_ptr<DesktopShellHooks> hooks, UnreadSource unread,
        std::function<bool()> closeToTray, QObject *parent = nullptr);
    ~DesktopShellIntegration() override;

    // The integration of the main window, or null (before it is ready, and in a call window).
    static DesktopShellIntegration *current();
    static void setCurrent(DesktopShellIntegration *integration);
    // Ends the process as Quit in the tray menu does: the main window's close interception is
    // lifted first, or the event loop would not end. Without an integration it ends the loop.
    static void quitProcess();

    // "QuenorVesk", "QuenorVesk (n)" up to 99, then "QuenorVesk (99+)".
    static QString titleForUnread(int count);

    // The first call sets everything up; later ones only install the tray menu again with the
    // given labels (after a change of language).
    void ensureInitialized(const QString &openLabel, const QString &quitLabel);
    [[nodiscard]] bool isInitialized() const { return m_initialized; }

    // Registers or unregisters this executable for launch at sign-in; failures are swallowed.
    void setLaunchAtStartup(bool enabled);
    // Whether it is registered; false when the query fails.
    QCoro::Task<bool> launchAtStartupEnabled();
    // Asks for attention (a ringing call); only once initialised.
    void flashTaskbar();

    DesktopShellHooks *hooks() const { return m_hooks.get(); }

public slots:
    void applyUnreadCount();

private:
    void onCloseRequested();

    std::unique_ptr<DesktopShellHooks> m_hooks;
    UnreadSource m_unread;
    std::function<bool()> m_closeToTray;
    bool m_initialized = false;
};

} // namespace vesk
