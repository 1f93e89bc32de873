#pragma once

#include <QMap>
#include <QString>

class QQuickWindow;

namespace vesk::test {

// The objects a window holds at one moment: everything reachable from it through QObject
// children and visual children (popups, delegates and loaded items included), counted once.
// A QML object is one made from QML (it has a QML context); the others are the objects Qt makes
// inside its own items. Each QML object is counted by its type (the QML type's name, or the C++
// class's without its QML suffix) and by the file that declared it, and is marked when it is
// inside a closed popup (a menu, dialog or sheet not shown) or not visible.
struct QmlObjectCensus {
    int objects = 0;
    int qmlObjects = 0;
    int inClosedPopups = 0;
    int hidden = 0;
    QMap<QString, int> byType;
    QMap<QString, int> byFile;
    QMap<QString, int> closedPopupsByFile;

    static QmlObjectCensus of(QQuickWindow *window);

    // The totals and the `top` largest entries of each table, one per line.
    QString summary(int top = 25) const;
};

} // namespace vesk::test
