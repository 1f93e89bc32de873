import QtQuick
import Vesk.Design

// The raised surface of dialogs and task modules: fill, corners and shadows.
Item {
    FluentShadow {
        anchors.fill: parent
        anchors.margins: -extent
        kind: FluentShadow.Dialog
        radius: FluentTheme.dialog.radius
    }

    Rectangle {
        anchors.fill: parent
        radius: FluentTheme.dialog.radius
        color: FluentTheme.dialog.background
    }
}
