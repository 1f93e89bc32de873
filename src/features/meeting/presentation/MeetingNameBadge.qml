import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// A person's name on a pill over their picture, with the muted-microphone mark while muted.
Rectangle {
    id: root

    required property string name
    required property bool micOn
    property bool compact: false
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    implicitWidth: row.implicitWidth + (root.compact ? 12 : 16)
    implicitHeight: row.implicitHeight + 4
    radius: 6
    color: root.scenePalette.badgeBackground

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: root.compact ? 6 : 8
        anchors.rightMargin: root.compact ? 6 : 8
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 4

        FluentIcon {
            objectName: "meeting-name-badge-muted"
            visible: !root.micOn
            glyph: 0xE80C
            filled: true
            size: root.compact ? 12 : 16
            color: root.scenePalette.badgeForeground
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: L10n.french ? "Micro coupé" : "Muted"
        }

        FluentText {
            Layout.fillWidth: true
            text: root.name
            textStyle: root.compact ? FluentTypography.caption2 : FluentTypography.caption1
            color: root.scenePalette.badgeForeground
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
