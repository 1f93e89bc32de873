pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A choice among `items`, shown as `labelOf(value)`; a click opens the kit's menu with one
// checked entry per item, and choosing one calls `changeAction(item)`. Without `changeAction`
// it shows its disabled look and opens nothing.
ColumnLayout {
    id: root

    property var items: []
    property var labelOf: item => String(item)
    property var value: null
    property var changeAction: null
    // A field label above, also the accessibility label.
    property string label: ""
    // The accessibility label of a drop-down without a field label (its row names it otherwise).
    property string spokenLabel: ""
    // The control's width: negative for its content's width, Infinity to fill the row.
    property real fieldWidth: -1
    // A glyph of the regular face before the text; 0: none.
    property int icon: 0

    readonly property bool interactive: root.changeAction !== null
    // The menu's entries: `items` as they were when it last opened, taken once it shows. Entries
    // made anew while the menu is closed stay behind in its layout (Qt 6.4), which then fails as
    // soon as the menu grows to open.
    property var shownItems: []

    function openMenu() {
        menu.openFor(field);
        root.shownItems = root.items;
    }

    spacing: 0
    Layout.fillWidth: root.fieldWidth === Infinity

    FluentFieldLabel {
        visible: root.label !== ""
        text: root.label
    }

    FluentPressable {
        id: field

        objectName: "dropdownField"
        Layout.fillWidth: root.fieldWidth === Infinity
        Layout.preferredWidth: root.fieldWidth >= 0 && root.fieldWidth !== Infinity ? root.fieldWidth : -1
        tapAction: root.interactive ? () => root.openMenu() : null
        // Without a field label, the choice it shows names it.
        semanticLabel: root.label !== "" ? root.label
            : root.spokenLabel !== "" ? root.spokenLabel : root.labelOf.call(null, root.value)
        // A choice cut short by a narrow field (its row wider than the room) shows whole on hover.
        tooltip: field.implicitContentWidth > field.availableWidth ? root.labelOf.call(null, root.value) : ""
        accessibleRole: Accessible.ComboBox
        accessibleExpandable: true
        accessibleExpanded: menu.visible
        borderRadius: 6
        leftPadding: 10
        rightPadding: 10
        topPadding: 5
        bottomPadding: 5
        restBackground: FluentTheme.colors.background1
        borderWidth: 1
        borderColor: root.interactive ? FluentTheme.colors.stroke1 : FluentTheme.colors.strokeDisabled

        contentItem: RowLayout {
            spacing: 0

            FluentIcon {
                visible: root.icon !== 0
                Layout.rightMargin: 6
                glyph: root.icon
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                objectName: "dropdownText"
                Layout.fillWidth: true
                text: root.labelOf.call(null, root.value)
                textStyle: FluentTypography.body1
                color: root.interactive ? FluentTheme.colors.foreground1 : FluentTheme.colors.foregroundDisabled
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentIcon {
                Layout.leftMargin: 8
                glyph: 0xF2A1
                size: 12
                color: root.interactive ? FluentTheme.colors.foreground2 : FluentTheme.colors.foregroundDisabled
            }
        }
    }

    FluentMenu {
        id: menu

        objectName: "dropdownMenu"
        minWidth: root.fieldWidth >= 0 && root.fieldWidth !== Infinity ? root.fieldWidth : 160

        Repeater {
            model: root.shownItems

            FluentMenuItem {
                required property var modelData

                label: root.labelOf.call(null, modelData)
                checked: FluentLayout.same(modelData, root.value)
                pressAction: () => root.changeAction.call(null, modelData)
            }
        }
    }
}
