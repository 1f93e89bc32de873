import QtQuick
import QtQuick.Layouts
import Vesk.Design

// One choice of the demonstration's share dialog: an icon on a subtle box and its name. A press
// closes the dialog with true (which choice it was does not matter to the demonstration).
FluentPressable {
    id: root

    property int glyph: 0
    property string label: ""

    implicitWidth: 148
    width: 148
    padding: 8
    borderRadius: 10
    borderWidth: 1
    borderColor: FluentTheme.colors.stroke1
    semanticLabel: root.label
    tapAction: () => FluentRoute.close(true)

    contentItem: ColumnLayout {
        spacing: 8

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 6
            color: FluentTheme.colors.background3

            FluentIcon {
                anchors.centerIn: parent
                glyph: root.glyph
                size: 24
                color: FluentTheme.colors.foreground2
            }
        }

        FluentText {
            Layout.fillWidth: true
            text: root.label
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
