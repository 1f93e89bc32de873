/*
 * Gives C++ and QML the same request object and carries a new-chat request over to a chat page
 * that may not exist yet.
 */
#include "app/shell/shell_requests.h"

#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "core/state/qml_singleton.h"

#include <QQuickItem>

namespace vesk {

ShellRequests &ShellRequests::instance()
{
    static ShellRequests requests(nullptr);
    return requests;
}

ShellRequests *ShellRequests::create(QQmlEngine *, QJSEngine *)
{
    return lendToQml(instance());
}

void ShellRequests::openNewChat()
{
    // Set before the signal, so a chat page connected directly can take the request during the
    // emit.
    m_newChatPending = true;
    emit newChatRequested();
    if (!m_newChatPending)
        return; // the chat page took it
    AppRouter *router = AppScope::instance().router();
    // On the chat page already, the request just stays pending; with no router, too.
    if (router && router->page() != QLatin1String("ChatPage"))
        router->go(QStringLiteral("/chat"));
}

} // namespace vesk
