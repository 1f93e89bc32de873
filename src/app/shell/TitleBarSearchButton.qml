import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The header's way into search: opens the quick search palette. Narrow headers show only the
// glyph.
FluentPressable {
    id: root

    property bool compact: false

    readonly property string label: L10n.french ? "Rechercher" : "Search"

    objectName: "title-bar-search-button"
    implicitHeight: 32
    leftPadding: root.compact ? 7 : 10
    rightPadding: root.compact ? 7 : 10
    borderRadius: 6
    restBackground: FluentTheme.colors.headerBackgroundHover
    hoverBackground: FluentTheme.colors.headerBackgroundPressed
    pressedBackground: FluentTheme.colors.headerBackgroundPressed
    tooltip: root.label + " (Ctrl+E)"
    semanticLabel: root.label
    tapAction: () => ShellRequests.openSearchPalette()

    contentItem: RowLayout {
        spacing: 8

        FluentIcon {
            glyph: 0xF68F
            size: 18
            color: "#FFFFFFFF"
        }

        FluentText {
            objectName: "searchLabel"
            visible: !root.compact
            Layout.preferredWidth: 120
            text: root.label
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.headerForeground
        }

        FluentText {
            objectName: "searchHint"
            visible: !root.compact
            text: "Ctrl+E"
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.headerForegroundMuted
        }
    }
}
