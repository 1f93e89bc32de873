import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The header of a collapsible section of a rail or side pane. It only reports the click:
// the caller keeps `expanded` and shows or hides the section's rows.
Item {
    id: root

    property string title: ""
    property bool expanded: true
    property var toggleAction: null

    implicitWidth: pressable.implicitWidth + 8
    implicitHeight: pressable.implicitHeight

    FluentPressable {
        id: pressable

        x: 4
        width: parent.width - 8
        borderRadius: 6
        leftPadding: 0
        rightPadding: 0
        topPadding: 2
        bottomPadding: 2
        semanticLabel: root.title
        accessibleExpandable: true
        accessibleExpanded: root.expanded
        tapAction: root.toggleAction

        contentItem: RowLayout {
            spacing: 4

            FluentIcon {
                objectName: "sectionChevron"
                glyph: root.expanded ? 0xF2A2 : 0xF2AF
                size: 16
                color: FluentTheme.colors.foreground3
                // The end-pointing chevron points left in right-to-left text.
                transform: Scale {
                    origin.x: 8
                    xScale: !root.expanded && root.LayoutMirroring.enabled ? -1 : 1
                }
            }

            FluentText {
                Layout.fillWidth: true
                text: root.title
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                elide: Text.ElideRight
            }
        }
    }
}
