import QtQuick
import QtQuick.Templates as T
import Vesk.Design

// The kit's progress spinner: a ring in the theme's brand colour, which shows on both
// themes, turning while it is shown. Drawn by the kit rather than taken from a Qt Quick Controls
// style: a page whose first frame shows a spinner (the rail while the conversations load) then
// loads no style plugin. The fade of a spinner that stops is left out, so a view that hides its
// spinner and shows it again for the next conversation never shows it blank; `running` still
// takes the visibility once the turn of the event loop is over, as views expect.
T.BusyIndicator {
    id: root

    implicitWidth: Math.max(root.implicitBackgroundWidth + root.leftInset + root.rightInset,
                            root.implicitContentWidth + root.leftPadding + root.rightPadding)
    implicitHeight: Math.max(root.implicitBackgroundHeight + root.topInset + root.bottomInset,
                             root.implicitContentHeight + root.topPadding + root.bottomPadding)
    padding: 6

    // Shown from the start; the assignment once made only ends the binding.
    running: root.visible
    Component.onCompleted: root.running = root.visible
    onVisibleChanged: settle.restart()

    Timer {
        id: settle

        interval: 0
        onTriggered: root.running = root.visible
    }

    // A faint track with a bright head going round it: three items, whatever the size. The
    // content item is sized to the available area; it has no id so that it stays deferred.
    readonly property real diameter: Math.min(root.availableWidth, root.availableHeight)
    readonly property real stroke: Math.max(2, Math.round(root.diameter / 12))

    contentItem: Item {
        implicitWidth: 48
        implicitHeight: 48
        visible: root.running

        Rectangle {
            anchors.centerIn: parent
            width: root.diameter
            height: root.diameter
            radius: root.diameter / 2
            color: "transparent"
            border.width: root.stroke
            border.color: Qt.alpha(FluentTheme.colors.brandForeground1, 0.25)
        }

        Rectangle {
            x: (root.availableWidth - root.stroke * 2) / 2
            y: (root.availableHeight - root.diameter) / 2 - root.stroke / 2
            width: root.stroke * 2
            height: root.stroke * 2
            radius: root.stroke
            color: FluentTheme.colors.brandForeground1
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }
}
