pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A rounded toggle above a list that may also open a menu: `tapAction` for the pill, and
// `menuAction(anchor)` for its chevron. A pill with only `menuAction` opens the menu from its
// body too, anchored to the whole pill; a pill with neither ignores the pointer.
FluentPressable {
    id: root

    property string label: ""
    // A glyph of the regular face before the label; 0: none.
    property int icon: 0
    property var menuAction: null
    property string menuTooltip: ""
    // The menu it opens is open: told to assistive technologies.
    property bool menuOpen: false

    readonly property color foreground: root.selected ? "#FFFFFFFF" : FluentTheme.colors.foreground1

    tapAction: root.menuAction !== null ? () => root.menuAction.call(null, root) : null
    semanticLabel: root.label
    accessibleCheckable: true
    accessibleChecked: root.selected
    // Its body opens the menu when the pill has nothing else to do.
    accessibleExpandable: root.menuAction !== null
    accessibleExpanded: root.menuOpen
    implicitHeight: 28
    borderRadius: 14
    leftPadding: 12
    rightPadding: root.menuAction !== null ? 4 : 12
    topPadding: 0
    bottomPadding: 0
    restBackground: FluentTheme.colors.background1
    selectedBackground: FluentTheme.colors.brandBackground
    borderWidth: 1
    borderColor: root.selected ? FluentTheme.colors.brandBackground : FluentTheme.colors.stroke1
    selectedBorderColor: FluentTheme.colors.brandBackground

    contentItem: RowLayout {
        spacing: 0

        // Made only for the pills that show a glyph: a hidden one would still load its face at
        // its size.
        FluentLoader {
            active: root.icon !== 0
            visible: active
            fill: true
            Layout.rightMargin: 6
            component: FluentIcon {
                glyph: root.icon
                size: 16
                color: root.foreground
            }
        }

        FluentText {
            objectName: "pillLabel"
            text: root.label
            textStyle: FluentTypography.caption1
            color: root.foreground
        }

        FluentPressable {
            objectName: "pillChevron"
            visible: root.menuAction !== null
            leftPadding: 4
            rightPadding: 4
            topPadding: 0
            bottomPadding: 0
            borderRadius: 14
            restBackground: "transparent"
            tooltip: root.menuTooltip !== "" ? root.menuTooltip : root.label
            semanticLabel: tooltip
            accessibleExpandable: true
            accessibleExpanded: root.menuOpen
            tapAction: root.menuAction !== null ? () => root.menuAction.call(null, this) : null
            contentItem: FluentIcon {
                glyph: 0xF2A2
                size: 14
                color: root.foreground
            }
        }
    }
}
