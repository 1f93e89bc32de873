import QtQuick
import Vesk.App

// A title bar handle: dragging its free area moves the window, a double click maximises or
// restores it. Its children (buttons, fields) keep their own clicks. Inert until the window is
// ready.
Item {
    id: root

    WindowCommands {
        id: commands
        window: root.Window.window
    }

    // Under the children, so only presses they leave reach the handlers.
    Item {
        objectName: "dragHandle"
        anchors.fill: parent
        z: -1

        TapHandler {
            enabled: commands.ready
            onDoubleTapped: commands.toggleMaximized()
        }

        DragHandler {
            target: null
            enabled: commands.ready
            onActiveChanged: if (active) commands.startMove()
        }
    }
}
