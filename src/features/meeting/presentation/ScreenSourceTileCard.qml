import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.Meeting

// One source of the picker: its picture (or a monitor or window icon without one) and its
// name; a press picks it.
FluentPressable {
    id: root

    required property string sourceId
    required property string name
    required property bool isScreen
    required property var picture
    required property bool hasPicture

    objectName: "screen-source-" + root.sourceId
    implicitWidth: 200
    width: 200
    padding: 8
    borderRadius: 10
    borderWidth: 1
    borderColor: FluentTheme.colors.stroke1
    semanticLabel: root.name
    tapAction: () => FluentRoute.close({id: root.sourceId, name: root.name, isScreen: root.isScreen})

    contentItem: ColumnLayout {
        spacing: 8

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 104
            radius: 6
            color: FluentTheme.colors.background3

            ScreenSourcePicture {
                objectName: "screen-source-picture"
                anchors.fill: parent
                radius: 6
                picture: root.picture
            }

            FluentIcon {
                objectName: "screen-source-icon"
                anchors.centerIn: parent
                visible: !root.hasPicture
                glyph: root.isScreen ? 0xF35A : 0xEE5E
                size: 24
                color: FluentTheme.colors.foreground2
            }
        }

        FluentText {
            Layout.fillWidth: true
            text: root.name
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
