#pragma once

#include <QObject>

namespace vesk {

// Told by the theme just before a change that alters what screens show, while they still show
// the old look (the fade of theme changes takes its picture then).
class ThemeChangeNotice : public QObject {
    Q_OBJECT
public:
    static ThemeChangeNotice &instance();

signals:
    void aboutToChange();

private:
    using QObject::QObject;
};

} // namespace vesk
