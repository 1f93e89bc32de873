import QtQuick
import Vesk.App
import Vesk.Design

// The window's own strip in the phone layout, which has no header: dragging it moves the window,
// a double click maximises or restores it, and its end holds the minimise, maximise and close
// buttons (the client draws the window's title bar itself).
WindowDragArea {
    id: root

    implicitHeight: 32

    Rectangle {
        z: -2
        anchors.fill: parent
        color: FluentTheme.colors.background1
    }

    WindowControls {
        objectName: "phoneWindowControls"
        anchors.right: parent.right
        buttonHeight: root.height
    }
}
