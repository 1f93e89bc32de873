#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk::meeting {

// The measures of the pre-join page for a window width: outer margin, content width, and the
// camera and audio columns side by side on the desktop or stacked below it.
struct PrejoinLayout {
    Q_GADGET
    QML_VALUE_TYPE(prejoinLayout)
    Q_PROPERTY(bool phone MEMBER phone)
    Q_PROPERTY(bool sideBySide MEMBER sideBySide)
    Q_PROPERTY(double margin MEMBER margin)
    Q_PROPERTY(double contentWidth MEMBER contentWidth)
    Q_PROPERTY(double cameraWidth MEMBER cameraWidth)
    Q_PROPERTY(double previewHeight MEMBER previewHeight)
    Q_PROPERTY(double audioWidth MEMBER audioWidth)
public:
    static constexpr double audioColumn = 380;
    static constexpr double columnGap = 24;
    static constexpr double maxCameraColumn = 560;
    static constexpr double maxContent = 1100;

    bool phone = false;
    bool sideBySide = false;
    double margin = 24;
    double contentWidth = 0;
    double cameraWidth = 0;
    double previewHeight = 0;
    double audioWidth = 0;

    // `phone` and `desktop` are the shell's breakpoints for `width`.
    static PrejoinLayout forWidth(double width, bool phone, bool desktop);

    friend bool operator==(const PrejoinLayout &, const PrejoinLayout &) = default;
};

} // namespace vesk::meeting
