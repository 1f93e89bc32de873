import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.Meeting

// A person's name on a pill over their picture, with the muted-microphone mark while muted.
Rectangle {
    id: root

    required property string name
    required property bool micOn
    property bool compact: false
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    implicitWidth: row.implicitWidth + (root.compact ? 12 : 16)
    implicitHeight: row.implicitHeight + (root.compact ? 4 : 8)
    radius: 4
    color: root.scenePalette.badgeBackground

    RowLayout {
        id: row

        anchors.centerIn: parent
        spacing: 4

        FluentIcon {
            objectName: "meeting-name-badge-muted"
            visible: !root.micOn
            glyph: 0xE7FE
            size: root.compact ? 12 : 16
            color: root.scenePalette.badgeForeground
        }

        FluentText {
            text: root.name
            textStyle: root.compact ? FluentTypography.caption1 : FluentTypography.body1
            color: root.scenePalette.badgeForeground
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
