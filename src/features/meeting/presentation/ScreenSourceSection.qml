pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.Meeting

// A titled group of the picker (screens or windows): its tiles flow and wrap in list order.
// Hidden while it has none.
ColumnLayout {
    id: root

    required property string title
    required property ScreenSourceTileModel sources

    visible: tiles.count > 0
    spacing: 0

    FluentText {
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        text: root.title
        textStyle: FluentTypography.body1Strong
        color: FluentTheme.colors.foreground1
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }

    Flow {
        Layout.fillWidth: true
        spacing: 12

        Repeater {
            id: tiles

            model: root.sources

            ScreenSourceTileCard {}
        }
    }
}
