import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.Meeting

// A button of the meeting toolbar's centre row: an icon (or `leading`), an optional count, and
// under it, when the toolbar's labels fit, its label over an underline shown while `selected`.
// Without `pressAction` it is greyed and ignores input. Outside a toolbar it shows its label
// and is 56 wide.
FluentPressable {
    id: root

    property int glyph: 0
    property bool filledGlyph: false
    property string label: ""
    property var pressAction: null
    property bool active: false
    property bool compact: false
    // -1: no count.
    property int count: -1
    property bool badge: false
    property Component leading: null
    // What the toolbar decided for its width (no toolbar: labels shown at 56).
    property bool labelsFit: true
    property real labelWidth: 56
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property bool labelled: !root.compact && root.labelsFit
    readonly property color iconColour: root.pressAction !== null ? root.scenePalette.textPrimary
                                                                  : FluentTheme.colors.foregroundDisabled
    readonly property color textColour: root.pressAction !== null ? root.scenePalette.textSecondary
                                                                  : FluentTheme.colors.foregroundDisabled

    implicitWidth: root.compact ? (root.count >= 0 ? 48 : 40)
                                : root.labelled ? root.labelWidth : (root.count >= 0 ? 52 : 44)
    topPadding: 4
    bottomPadding: 4
    leftPadding: root.compact ? 2 : 6
    rightPadding: root.compact ? 2 : 6
    borderRadius: 6
    restBackground: root.active ? root.scenePalette.activeFill : "transparent"
    hoverBackground: root.scenePalette.hover
    pressedBackground: root.scenePalette.pressed
    tapAction: root.pressAction
    semanticLabel: root.tooltip

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 20

            Row {
                anchors.centerIn: parent
                spacing: 4

                FluentLoader {
                    active: root.leading !== null
                    visible: root.leading !== null
                    component: root.leading
                    anchors.verticalCenter: parent.verticalCenter
                }

                FluentIcon {
                    visible: root.leading === null
                    glyph: root.glyph
                    filled: root.filledGlyph
                    size: 20
                    color: root.iconColour

                    // Over the icon's corner, 2 beyond it, not clipped.
                    UnreadDot {
                        objectName: "meeting-toolbar-badge"
                        visible: root.badge
                        x: parent.width + 2 - width
                        y: -2
                    }
                }

                FluentText {
                    objectName: "meeting-toolbar-count"
                    visible: root.count >= 0
                    text: root.count.toString()
                    textStyle: FluentTypography.caption1
                    color: root.textColour
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        FluentText {
            visible: root.labelled
            Layout.topMargin: 2
            Layout.fillWidth: true
            text: root.label
            textStyle: FluentTypography.caption1
            color: root.textColour
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Rectangle {
            objectName: "meeting-toolbar-underline"
            visible: root.labelled
            Layout.topMargin: 2
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            Layout.preferredHeight: 2
            color: root.selected ? FluentTheme.colors.brandForeground1 : "transparent"
        }
    }
}
