pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// A banner floating over the stage: its text, an optional button, and a close button when it
// can be dismissed. The scene declares every banner it may show and shows few: a hidden banner
// holds no row.
Rectangle {
    id: root

    property string text: ""
    // A button after the text: none when `actionLabel` is empty.
    property string actionLabel: ""
    property string actionKey: ""
    property bool primaryAction: false
    property var action: null
    property var dismissAction: null
    property real maximumWidth: 100000
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    width: Math.min(root.maximumWidth, row.implicitWidth + 32)
    implicitHeight: Math.max(48, row.implicitHeight + 20)
    radius: 14
    color: root.scenePalette.bar
    border.width: 1
    border.color: root.scenePalette.stroke
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    FluentLoader {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: root.dismissAction !== null ? 8 : 16
        fill: true
        active: root.visible
        component: RowLayout {
            spacing: 0

            FluentText {
                Layout.fillWidth: true
                text: root.text
                textStyle: FluentTypography.body1
                color: root.scenePalette.textPrimary
                wrapMode: Text.Wrap
            }

            // The button and the close button are made only for a banner that has them: the
            // banner shown while joining has neither.
            FluentLoader {
                visible: root.actionLabel !== ""
                Layout.leftMargin: 12
                fill: true
                active: root.actionLabel !== ""
                component: FluentButton {
                    objectName: root.actionKey
                    label: root.actionLabel
                    appearance: root.primaryAction ? FluentButtonAppearance.Primary : FluentButtonAppearance.Secondary
                    pressAction: root.action
                }
            }

            FluentLoader {
                visible: root.dismissAction !== null
                Layout.leftMargin: 4
                fill: true
                active: root.dismissAction !== null
                component: FluentIconButton {
                    objectName: "meeting-banner-dismiss"
                    icon: 0xF369
                    tooltip: L10n.french ? "Fermer" : "Close"
                    pressAction: root.dismissAction
                }
            }
        }
    }
}
