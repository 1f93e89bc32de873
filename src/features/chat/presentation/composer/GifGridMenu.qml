pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The built-in GIFs as tiles; picking one closes the pop-up and adds it as an attachment.
FluentMenu {
    id: root

    property var names: []
    property var pickAction: null

    objectName: "composer-gif-grid"
    minWidth: 296

    Flow {
        width: 280
        spacing: 4

        Repeater {
            model: root.names

            FluentPressable {
                id: tile

                required property string modelData

                objectName: "gif-" + tile.modelData
                semanticLabel: tile.modelData
                borderRadius: 4
                tapAction: () => {
                    FluentRoute.close(undefined);
                    root.pickAction.call(null, tile.modelData);
                }
                contentItem: Rectangle {
                    implicitWidth: 132
                    implicitHeight: 72
                    radius: 4
                    color: FluentTheme.colors.background3

                    ColumnLayout {
                        anchors.centerIn: parent
                        spacing: 2

                        FluentIcon {
                            Layout.alignment: Qt.AlignHCenter
                            glyph: 0xF453
                            size: 24
                            color: FluentTheme.colors.brandForeground1
                        }

                        FluentText {
                            Layout.alignment: Qt.AlignHCenter
                            text: tile.modelData
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground2
                        }
                    }
                }
            }
        }
    }
}
