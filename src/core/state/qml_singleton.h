#pragma once

#include <QJSEngine>

namespace vesk {

// What a QML_SINGLETON's static `create` returns: an object that C++ owns for the life of the
// process, which the engine only borrows.
//
//     static FluentLayout *create(QQmlEngine *, QJSEngine *)
//     {
//         static FluentLayout layout(nullptr);
//         return lendToQml(layout);
//     }
template<typename T>
T *lendToQml(T &object)
{
    QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
    return &object;
}

} // namespace vesk
