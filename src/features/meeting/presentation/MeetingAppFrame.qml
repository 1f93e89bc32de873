import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// An app opened from the apps panel: a bar with Back and the app's title, and the app under it.
ColumnLayout {
    id: root

    property string title: ""
    property var backAction: null
    default property alias content: body.data

    spacing: 0

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 40

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4

            FluentIconButton {
                id: back

                objectName: "meeting-app-back"
                icon: 0xF15B
                tooltip: L10n.french ? "Précédent" : "Back"
                pressAction: root.backAction
                // The arrow points back in right-to-left text too.
                transform: Scale {
                    origin.x: 16
                    xScale: back.LayoutMirroring.enabled ? -1 : 1
                }
            }

            FluentText {
                objectName: "meeting-app-title"
                Layout.fillWidth: true
                text: root.title
                textStyle: FluentTypography.body1Strong
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        FluentDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    Item {
        id: body

        Layout.fillWidth: true
        Layout.fillHeight: true
    }
}
