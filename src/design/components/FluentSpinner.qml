import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Design

// The kit's progress spinner: Qt's busy indicator in the theme's brand colour, which shows on
// both themes (its own dark grey is lost on the dark background). It turns while it is shown.
// Qt's indicator stays blank once `running` goes off and on again within one turn of the event
// loop (its fade is cut before it starts), as when a view hides its spinner and shows it again
// for the next conversation; so `running` takes the visibility once the turn is over.
Basic.BusyIndicator {
    id: root

    // Shown from the start without a fade; the assignment once made only ends the binding.
    running: root.visible
    palette.dark: FluentTheme.colors.brandForeground1
    Component.onCompleted: root.running = root.visible
    onVisibleChanged: settle.restart()

    Timer {
        id: settle

        interval: 0
        onTriggered: root.running = root.visible
    }
}
