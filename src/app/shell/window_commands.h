#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// What the window controls and the drag area ask of their window. Inert, and reporting the
// window as not maximised, until the desktop window is ready.
class WindowCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged)

public:
    explicit WindowCommands(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    bool isReady() const;
    bool isMaximized() const { return m_maximized; }

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void restore();
    // Restores a maximised window, maximises any other: asks the window, not the last report.
    Q_INVOKABLE void toggleMaximized();
    // Closes through the window's own close request, which the desktop integration may turn
    // into hiding to the tray.
    Q_INVOKABLE void close();
    // Lets the window manager move the window with the pointer.
    Q_INVOKABLE void startMove();

signals:
    void windowChanged();
    void readyChanged();
    void maximizedChanged();

private:
    void follow();
    void setMaximized(bool maximized);
    QWindow *readyWindow() const;

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_stateConnection;
    bool m_maximized = false;
};

} // namespace vesk
