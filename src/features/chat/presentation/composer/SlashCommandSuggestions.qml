pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design

// The commands whose name starts with what follows the slash, above the composer while the
// user types a command name; choosing one writes "/name " into the composer.
Item {
    id: root

    property ComposerHost host: null
    property var chooseAction: null
    property real sideInset: 20

    readonly property var rows: root.host !== null ? root.host.suggestions : []

    objectName: "slash-suggestions"
    visible: root.rows.length > 0
    implicitHeight: root.visible ? box.implicitHeight + 4 : 0
    Layout.fillWidth: true

    Rectangle {
        id: box

        x: root.sideInset
        y: 4
        width: root.width - 2 * root.sideInset
        implicitHeight: list.implicitHeight + 8
        radius: 8
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: FluentTheme.colors.stroke1

        ColumnLayout {
            id: list

            x: 4
            y: 4
            width: box.width - 8
            spacing: 0

            Repeater {
                model: root.rows

                FluentPressable {
                    id: command

                    required property var modelData

                    objectName: "slash-" + command.modelData.name
                    semanticLabel: "/" + command.modelData.name
                    Layout.fillWidth: true
                    borderRadius: 4
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 6
                    bottomPadding: 6
                    tapAction: () => root.chooseAction.call(null, command.modelData.name)
                    contentItem: RowLayout {
                        spacing: 8

                        FluentText {
                            text: "/"
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.brandForeground1
                        }

                        FluentText {
                            text: command.modelData.name
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.foreground1
                        }

                        FluentText {
                            Layout.fillWidth: true
                            text: command.modelData.help
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground2
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
