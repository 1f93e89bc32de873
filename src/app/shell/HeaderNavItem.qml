pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n

// One destination of the desktop header: its glyph in a 46 by 52 cell, filled and on the brand
// colour when current, with the unread count over its upper right corner. The label is the
// tooltip, not written.
Item {
    id: root

    property int destination: AppDestination.Chat
    property bool current: false
    property int count: 0

    readonly property string label: AppDestination.labelOf(L10n.current, root.destination)

    objectName: "headerNav-" + AppDestination.pathOf(root.destination).slice(1)
    implicitWidth: 46
    implicitHeight: 52

    FluentPressable {
        id: pressable

        anchors.centerIn: parent
        width: 46
        height: 38
        borderRadius: 12
        selected: root.current
        restBackground: "transparent"
        hoverBackground: FluentTheme.colors.headerBackgroundHover
        pressedBackground: FluentTheme.colors.headerBackgroundPressed
        selectedBackground: FluentTheme.colors.brandBackground
        tooltip: root.label
        semanticLabel: root.label
        tapAction: () => AppScope.go(AppDestination.pathOf(root.destination))
        contentItem: Item {
            FluentIcon {
                anchors.centerIn: parent
                glyph: root.current ? AppDestination.selectedGlyphOf(root.destination)
                                    : AppDestination.glyphOf(root.destination)
                filled: root.current
                size: 20
                color: root.current || pressable.hovered ? "#FFFFFFFF" : FluentTheme.colors.headerForegroundMuted

                // Over the neighbouring space: its top 6 px above the glyph, its right edge 8 px beyond.
                // Made only while there is a count: at start none is known yet, and a hidden badge
                // would still load its face at its size.
                FluentLoader {
                    active: root.count > 0
                    visible: active
                    x: parent.width + 8 - width
                    y: -6
                    component: CounterBadge {
                        objectName: "unreadBadge"
                        count: root.count
                    }
                }
            }
        }
    }
}
