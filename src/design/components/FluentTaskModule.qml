import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A large tool over most of the window, at a fixed size: a header with an icon, the title and
// a close button, a body given all the height between header and footer, and a footer with
// action buttons when there are any. Opened inside a FluentDialogRoute.
FocusScope {
    id: root

    property string title: ""
    // The body; it fills the space between header and footer.
    default property alias body: bodyArea.data
    // A 24 x 24 element shown before the title.
    property Item icon: null
    property real maxHeight: 560
    // Footer buttons; none: no footer.
    property alias actions: actionRow.data
    property string closeLabel: ""
    property real windowWidth: Window.width
    property real windowHeight: Window.height

    readonly property size cardSize: FluentLayout.taskModuleSize(Qt.size(root.windowWidth, root.windowHeight), root.maxHeight)

    width: root.cardSize.width
    height: root.cardSize.height
    implicitWidth: root.width
    implicitHeight: root.height
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title

    FluentDialogCard {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            spacing: 0

            FluentSlot {
                Layout.leftMargin: 16
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                item: root.icon
            }

            FluentText {
                objectName: "taskModuleTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: root.title
                textStyle: FluentTypography.body1Strong
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentCloseButton {
                Layout.rightMargin: 8
                closeLabel: root.closeLabel
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        Item {
            id: bodyArea

            objectName: "taskModuleBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }

        FluentDivider {
            visible: actionRow.count > 0
            Layout.fillWidth: true
        }

        FluentWrapRow {
            id: actionRow

            objectName: "taskModuleActions"
            // Stays visible (its children count only while it is); empty, it takes no room.
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: actionRow.count > 0 ? 12 : 0
            Layout.bottomMargin: actionRow.count > 0 ? 12 : 0
        }
    }
}
