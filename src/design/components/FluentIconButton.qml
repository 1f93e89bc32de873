import QtQuick
import Vesk.Design

// A button showing one glyph. `tooltip` is also its accessibility label. Without
// `pressAction` it shows its disabled look.
//
//     FluentIconButton { icon: 0xF369; tooltip: L10n.french ? "Fermer" : "Close"; pressAction: () => route.close() }
FluentButtonBase {
    id: root

    property int icon: 0
    property bool filled: false
    property real size: 20
    // A colour that replaces every computed icon colour; null: computed.
    property var color: null

    readonly property color iconColor: root.color !== null ? root.color
        : !root.enabled ? FluentTheme.colors.foregroundDisabled
        : root.appearance === FluentButtonAppearance.Primary ? "#FFFFFFFF"
        : root.selected ? FluentTheme.colors.brandForeground1
        : root.hovered ? FluentTheme.colors.foreground1
        : FluentTheme.colors.foreground2

    appearance: FluentButtonAppearance.Subtle
    semanticLabel: root.tooltip
    padding: 6
    borderColor: FluentTheme.colors.stroke1

    contentItem: FluentIcon {
        glyph: root.icon
        filled: root.filled
        size: root.size
        color: root.iconColor
    }
}
