import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vesk.Design

// The card of most dialogs: a title with a close button, a body that scrolls, and action
// buttons at the end. Opened inside a FluentDialogRoute; the close button and
// `FluentRoute.close(result)` in the body or actions close that route.
//
//     FluentDialogRoute {
//         dialog: Component {
//             FluentDialog {
//                 title: L10n.french ? "Statut" : "Status"
//                 actions: [ FluentButton { label: "OK"; pressAction: () => FluentRoute.close(true) } ]
//                 FluentText { text: ... }
//             }
//         }
//     }
FocusScope {
    id: root

    property string title: ""
    // The body.
    default property alias content: body.data
    // Buttons at the end, usually FluentButtons; none: the body ends the card.
    property alias actions: actionRow.data
    // Width in a window of at least 480 pixels.
    property real preferredWidth: 480
    // Tooltip of the close button; empty: the platform's "Close".
    property string closeLabel: ""
    property bool scrollable: true
    // The window the dialog is laid out in.
    property real windowWidth: Window.width
    property real windowHeight: Window.height

    width: FluentLayout.dialogWidth(root.windowWidth, root.preferredWidth)
    height: Math.min(column.implicitHeight + 48, root.windowHeight - 48)
    implicitWidth: root.width
    implicitHeight: root.height
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title

    FluentDialogCard {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            FluentText {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                text: root.title
                textStyle: FluentTypography.subtitle1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
            }

            FluentCloseButton {
                objectName: "dialogClose"
                closeLabel: root.closeLabel
            }
        }

        Flickable {
            id: dialogBody

            objectName: "dialogBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.preferredHeight: body.childrenRect.height
            contentHeight: body.childrenRect.height
            interactive: root.scrollable && contentHeight > height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // In the card's right margin beside the body, so it covers none of the controls
            // at the body's right edge. (A bar given another parent than its Flickable is not
            // placed by it.)
            T.ScrollBar.vertical: FluentScrollBar {
                objectName: "dialogScrollBar"
                parent: root
                x: root.width - (column.anchors.rightMargin + width) / 2
                y: column.y + dialogBody.y
                height: dialogBody.height
            }

            Item {
                id: body

                width: parent.width
                height: body.childrenRect.height
            }
        }

        FluentWrapRow {
            id: actionRow

            objectName: "dialogActions"
            // Stays visible (its children count only while it is); empty, it takes no room.
            Layout.fillWidth: true
            Layout.topMargin: actionRow.count > 0 ? 24 : 0
        }
    }
}
