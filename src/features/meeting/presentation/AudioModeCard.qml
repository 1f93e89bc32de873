pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// One audio mode of the pre-join page: a card whose head chooses the mode, with an optional
// detail under it. A card with a reason is dimmed, ignores presses and tells why on hover.
Rectangle {
    id: root

    required property int mode
    required property bool selected
    required property var selectAction
    property Component detail: null
    property string disabledReason: ""
    readonly property string label: MeetingScreens.audioModeLabel(L10n.current, root.mode)

    objectName: "meeting-audio-mode-" + root.mode
    implicitHeight: column.implicitHeight + 2
    color: FluentTheme.colors.background1
    radius: 14
    border.width: 1
    border.color: root.selected ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.stroke2
    clip: true
    opacity: root.disabledReason !== "" ? 0.4 : 1

    ColumnLayout {
        id: column

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 1
        spacing: 0

        FluentPressable {
            objectName: "meeting-audio-mode-head-" + root.mode
            Layout.fillWidth: true
            padding: 8
            borderRadius: 14
            enabled: root.disabledReason === ""
            tapAction: () => root.selectAction.call(null, root.mode)
            semanticLabel: root.label
            tooltip: root.disabledReason
            accessibleRole: Accessible.RadioButton
            accessibleCheckable: true
            accessibleChecked: root.selected

            contentItem: RowLayout {
                spacing: 4

                // Only a mark: the head is what reacts.
                FluentRadio {
                    value: true
                    groupValue: root.selected
                    focusPolicy: Qt.NoFocus
                    Accessible.ignored: true
                }

                FluentText {
                    Layout.fillWidth: true
                    text: root.label
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        FluentLoader {
            Layout.fillWidth: true
            fill: true
            active: root.detail !== null
            component: root.detail
        }
    }

    // A disabled head shows no tooltip of its own: the card tells why it cannot be chosen.
    HoverHandler {
        id: hover

        enabled: root.disabledReason !== ""
    }

    FluentToolTip {
        visible: hover.hovered
        text: root.disabledReason
    }
}
