#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <utility>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace vesk {

// What a screen asks of the window around it: the sheets and menus that the main window
// places over every page. Pages of any module call these; the main window listens and opens
// the matching overlay in its host.
//
//     onClicked: ShellRequests.openProfile()
class ShellRequests : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QQuickItem>)
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ShellRequests(QObject *parent) : QObject(parent) { }
    static ShellRequests &instance();
    static ShellRequests *create(QQmlEngine *, QJSEngine *);

    // The profile sheet of the signed-in user (the phone top bar's avatar).
    Q_INVOKABLE void openProfile() { emit profileRequested(); }
    // The presence menu, anchored at the right edge of `anchor` (the header's avatar button).
    Q_INVOKABLE void openPresenceMenu(QQuickItem *anchor) { emit presenceMenuRequested(anchor); }
    // The quick search palette over the current screen.
    Q_INVOKABLE void openSearchPalette() { emit searchPaletteRequested(); }
    // The application's about dialog (the settings' About section).
    Q_INVOKABLE void openAppAbout() { emit appAboutRequested(); }
    // The sign-out confirmation (the More list's "Sign out").
    Q_INVOKABLE void openSignOut() { emit signOutRequested(); }
    // The new chat dialog of the chat page, which takes the request (`takeNewChat`); from any
    // other page the window first goes to the chat, whose page takes it once made.
    Q_INVOKABLE void openNewChat();
    // True once per request: the chat page that opens the dialog calls it.
    Q_INVOKABLE bool takeNewChat() { return std::exchange(m_newChatPending, false); }

signals:
    void profileRequested();
    void presenceMenuRequested(QQuickItem *anchor);
    void searchPaletteRequested();
    void appAboutRequested();
    void signOutRequested();
    void newChatRequested();

private:
    bool m_newChatPending = false;
};

} // namespace vesk
