pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// One row of a settings card, 56 high: the icon, the label filling the width, then a chevron
// (when `chevron`) or the control. `below` goes under the row, indented under the label. With a
// `tapAction` the whole row is one pressable named by its label.
ColumnLayout {
    id: root

    property string label: ""
    property int icon: 0
    property Item control: null
    property Item below: null
    property var tapAction: null
    property bool chevron: false
    // The divider above: every row but the first of its card (a card whose first row may be
    // hidden says so on its second).
    property bool divider: root.parent !== null && root.parent.children[0] !== root
    readonly property alias pressable: surface

    Layout.fillWidth: true
    spacing: 0

    FluentDivider {
        visible: root.divider
        Layout.fillWidth: true
    }

    FluentPressable {
        id: surface

        objectName: "settingsRowSurface"
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        tapAction: root.tapAction
        semanticLabel: root.label
        restBackground: "transparent"
        hoverBackground: root.tapAction !== null ? FluentTheme.colors.subtleBackgroundHover : "transparent"
        pressedBackground: root.tapAction !== null ? FluentTheme.colors.subtleBackgroundPressed : "transparent"
        focusPolicy: root.tapAction !== null ? Qt.StrongFocus : Qt.NoFocus
        leftPadding: 16
        rightPadding: 16

        contentItem: RowLayout {
            spacing: 0

            FluentIcon {
                visible: root.icon !== 0
                Layout.rightMargin: 12
                glyph: root.icon
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                objectName: "settingsRowLabel"
                Layout.fillWidth: true
                Layout.rightMargin: 16
                text: root.label
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            FluentIcon {
                visible: root.chevron
                glyph: 0xF2B0
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentSlot {
                visible: !root.chevron && root.control !== null
                item: root.chevron ? null : root.control
            }
        }
    }

    FluentSlot {
        visible: root.below !== null
        Layout.fillWidth: true
        Layout.leftMargin: 16 + (root.icon !== 0 ? 32 : 0)
        Layout.rightMargin: 16
        Layout.bottomMargin: 12
        fillWidth: true
        item: root.below
    }
}
