#pragma once

#include <QString>

class QQuickItem;
class QQuickWindow;

namespace vesk::test {

// Renders what a person would see of `window` and writes it under the test output folder as
// screenshots/<name>.png. Returns the file's path, or an empty string when it failed.
QString saveScreenshot(QQuickWindow *window, const QString &name);

// Same for one item, grabbed at its own size.
QString saveScreenshot(QQuickItem *item, const QString &name);

} // namespace vesk::test
