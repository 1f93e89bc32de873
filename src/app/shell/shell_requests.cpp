#include "app/shell/shell_requests.h"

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

} // namespace vesk
