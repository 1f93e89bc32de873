import QtQuick
import QtQuick.Layouts
import Vesk.Design

// An on/off switch with an optional label. A click calls `changeAction(!value)`; without
// `changeAction` it shows its disabled look and ignores clicks.
FluentPressable {
    id: root

    property bool value: false
    property var changeAction: null
    property string label: ""

    enabled: root.changeAction !== null
    tapAction: () => root.changeAction.call(null, !root.value)
    semanticLabel: root.label
    borderRadius: 6
    padding: 2
    hoverBackground: FluentTheme.colors.subtleBackground
    accessibleRole: Accessible.CheckBox
    accessibleCheckable: true
    accessibleChecked: root.value

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            objectName: "switchTrack"
            implicitWidth: 40
            implicitHeight: 20
            radius: 10
            color: !root.value ? FluentTheme.colors.background1
                : root.enabled ? FluentTheme.colors.brandBackground : FluentTheme.colors.strokeDisabled
            border.width: 1
            border.color: root.value ? color
                : root.enabled ? FluentTheme.colors.strokeAccessible : FluentTheme.colors.strokeDisabled

            Behavior on color {
                ColorAnimation { duration: 150 }
            }

            // Inside the border and the 2-pixel padding.
            Rectangle {
                objectName: "switchThumb"
                x: root.value ? parent.width - 3 - width : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                radius: 7
                color: root.value ? "#FFFFFFFF"
                    : root.enabled ? FluentTheme.colors.strokeAccessible : FluentTheme.colors.strokeDisabled

                Behavior on x {
                    NumberAnimation { duration: 150 }
                }
            }
        }

        FluentText {
            visible: root.label !== ""
            text: root.label
            textStyle: FluentTypography.body1
            color: root.enabled ? FluentTheme.colors.foreground1 : FluentTheme.colors.foregroundDisabled
        }
    }
}
