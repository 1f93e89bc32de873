#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace vesk {

// Every call the desktop shell integration makes to the operating system: window, tray, launcher
// badge and launch at sign-in. Events of the window and the tray come back as signals.
class DesktopShellHooks : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The unread badge of the application's launcher entry (`count` at least 1).
    virtual void setOverlayBadge(int count, const QString &tooltip) = 0;
    virtual void clearOverlayBadge() = 0;
    virtual void setTooltip(const QString &text) = 0;
    virtual void setTitle(const QString &text) = 0;
    // Turns the interception of close requests on or off; an intercepted request becomes
    // `closeRequested`.
    virtual void preventClose(bool prevent) = 0;
    virtual void initTray(const QString &iconPath) = 0;
    // Menu of the tray icon: open, a separator, quit.
    virtual void setTrayMenu(const QString &openLabel, const QString &quitLabel) = 0;
    // Whether a tray icon is shown, so the window can be found again after hiding it.
    virtual bool trayAvailable() = 0;
    // Lifts the close interception, closes the window and ends the application.
    virtual void quitApp() = 0;
    // Shows the window, raises it and gives it the focus.
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual void setLaunchAtStartup(bool enabled) = 0;
    // Asks the desktop whether this executable is registered; false when the facility fails.
    // The answer may come later: the user can change the choice meanwhile.
    virtual QCoro::Task<bool> launchAtStartupEnabled() = 0;
    // Asks for the user's attention until the window is activated.
    virtual void flashTaskbar() = 0;
    virtual void stopFlash() = 0;

signals:
    void closeRequested();
    void windowFocused();
    // The tray icon was pressed with the primary button.
    void trayIconPressed();
    // A tray menu entry was chosen: "open" or "quit".
    void trayMenuChosen(const QString &key);
};

} // namespace vesk
