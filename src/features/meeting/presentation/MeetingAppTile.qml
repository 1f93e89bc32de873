import QtQuick
import Vesk.Design

// A tile of the apps panel: its icon over its label, pressed as one.
FluentPressable {
    id: root

    property int icon: 0
    property string label: ""
    property var pressAction: null

    padding: 8
    borderRadius: 10
    borderWidth: 1
    borderColor: FluentTheme.colors.stroke2
    semanticLabel: root.label
    tapAction: root.pressAction

    contentItem: Item {
        implicitHeight: tileColumn.implicitHeight

        Column {
            id: tileColumn

            anchors.centerIn: parent
            width: parent.width
            spacing: 8

            FluentIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: root.icon
                size: 24
                color: FluentTheme.colors.brandForeground1
            }

            FluentText {
                width: parent.width
                text: root.label
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground1
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
