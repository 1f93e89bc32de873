/*
 * Hands QML a singleton that C++ built beforehand: install stores the pointer, and create returns
 * it marked so that the engine never deletes it.
 */
#include "example_scope.h"

#include <QJSEngine>

namespace vesk::examples {

namespace {
ExampleScope *installed = nullptr;
}

void ExampleScope::install(ExampleScope *scope)
{
    installed = scope;
}

ExampleScope *ExampleScope::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(installed, "ExampleScope::create", "install the scope before QML asks for it");
    QJSEngine::setObjectOwnership(installed, QJSEngine::CppOwnership);
    return installed;
}

} // namespace vesk::examples
