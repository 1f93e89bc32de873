#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// The window widths the layouts switch at, in logical pixels. A width that is not a number is
// neither phone nor desktop.
//
//     readonly property bool phone: Breakpoints.isPhone(Window.width)
class Breakpoints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr double kPhoneBelow = 640;
    static constexpr double kDesktopFrom = 1008;
    // The desktop header shows the search button without its label below this width.
    static constexpr double kFullSearchButtonFrom = 1180;

    explicit Breakpoints(QObject *parent) : QObject(parent) { }
    static Breakpoints *create(QQmlEngine *, QJSEngine *);

    // The phone layouts and the phone shell.
    Q_INVOKABLE static bool isPhone(double width) { return width < kPhoneBelow; }
    // The widest, multi-column layouts.
    Q_INVOKABLE static bool isDesktop(double width) { return width >= kDesktopFrom; }
    Q_INVOKABLE static bool compactSearchButton(double headerWidth) { return headerWidth < kFullSearchButtonFrom; }
};

} // namespace vesk
