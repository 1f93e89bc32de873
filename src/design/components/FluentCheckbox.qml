import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A check box with an optional label. A click calls `changeAction(!value)`; without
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
    padding: 4
    accessibleRole: Accessible.CheckBox
    accessibleCheckable: true
    accessibleChecked: root.value

    contentItem: RowLayout {
        spacing: 8

        Rectangle {
            objectName: "checkBox"
            implicitWidth: 16
            implicitHeight: 16
            radius: 2
            color: !root.value ? FluentTheme.colors.background1
                : root.enabled ? FluentTheme.colors.brandBackground : FluentTheme.colors.strokeDisabled
            border.width: 1
            border.color: !root.enabled ? FluentTheme.colors.strokeDisabled
                : root.value ? FluentTheme.colors.brandBackground : FluentTheme.colors.strokeAccessible

            Behavior on color {
                ColorAnimation { duration: 100 }
            }
            Behavior on border.color {
                ColorAnimation { duration: 100 }
            }

            FluentIcon {
                anchors.centerIn: parent
                visible: root.value
                glyph: 0xF293
                filled: true
                size: 12
                color: "#FFFFFFFF"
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
