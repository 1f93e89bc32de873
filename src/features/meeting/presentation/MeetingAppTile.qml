import QtQuick
import QtQuick.Layouts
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

    contentItem: ColumnLayout {
        spacing: 8

        Item {
            Layout.fillHeight: true
        }

        FluentIcon {
            Layout.alignment: Qt.AlignHCenter
            glyph: root.icon
            size: 24
            color: FluentTheme.colors.brandForeground1
        }

        FluentText {
            Layout.fillWidth: true
            text: root.label
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
