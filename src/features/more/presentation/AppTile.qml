import QtQuick
import Vesk.Design

// An app's 96-pixel tile: its icon and, under it, its name on one line.
FluentPressable {
    id: root

    property string name: ""
    property int icon: 0

    width: 96
    height: 96
    borderRadius: 14
    semanticLabel: root.name
    contentItem: Item {
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 8

            FluentIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: root.icon
                size: 32
                color: FluentTheme.colors.brandForeground1
            }

            FluentText {
                x: 6
                width: parent.width - 12
                horizontalAlignment: Text.AlignHCenter
                text: root.name
                textStyle: FluentTypography.caption1
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
