import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The stage when nobody else is in the meeting.
ColumnLayout {
    id: root

    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    objectName: "meeting-gallery-empty"
    spacing: 0

    FluentIcon {
        Layout.alignment: Qt.AlignHCenter
        glyph: 0xF5A8
        size: 48
        color: root.scenePalette.textSecondary
    }

    FluentText {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 12
        text: L10n.french ? "Vous êtes seul pour l'instant" : "You are alone for now"
        textStyle: FluentTypography.body1
        color: root.scenePalette.textPrimary
        horizontalAlignment: Text.AlignHCenter
    }

    FluentText {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 6
        Layout.maximumWidth: 320
        text: L10n.french ? "Les personnes qui rejoignent la réunion apparaissent ici."
                          : "People who join the meeting appear here."
        textStyle: FluentTypography.caption1
        color: root.scenePalette.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
