import QtQuick
import Vesk.Design

// An icon button with a chevron part beside it that usually opens a menu.
Row {
    id: root

    property int icon: 0
    property var pressAction: null
    property var menuAction: null
    property string tooltip: ""
    property string menuTooltip: ""
    // The menu the chevron opens is open: told to assistive technologies.
    property bool menuOpen: false
    // The chevron part, for anchoring the menu it opens.
    readonly property Item menuPart: chevron

    FluentPressable {
        objectName: "splitMain"
        tapAction: root.pressAction
        tooltip: root.tooltip
        semanticLabel: root.tooltip
        padding: 6
        borderRadius: 4
        squareRight: true
        borderWidth: 1
        borderColor: FluentTheme.colors.stroke1
        restBackground: FluentTheme.colors.background1
        contentItem: FluentIcon {
            glyph: root.icon
            size: 20
            color: FluentTheme.colors.foreground2
        }
    }

    FluentPressable {
        id: chevron

        objectName: "splitChevron"
        tapAction: root.menuAction
        tooltip: root.menuTooltip
        semanticLabel: root.menuTooltip
        accessibleExpandable: true
        accessibleExpanded: root.menuOpen
        leftPadding: 4
        rightPadding: 4
        topPadding: 10
        bottomPadding: 10
        borderRadius: 4
        squareLeft: true
        borderWidth: 1
        borderColor: FluentTheme.colors.stroke1
        restBackground: FluentTheme.colors.background1
        contentItem: FluentIcon {
            glyph: 0xF2A1
            size: 12
            color: FluentTheme.colors.foreground2
        }

        // The line between the two parts: this part's left border, which its square side cuts off.
        Rectangle {
            width: chevron.borderWidth
            height: chevron.height
            color: chevron.borderColor
        }
    }
}
