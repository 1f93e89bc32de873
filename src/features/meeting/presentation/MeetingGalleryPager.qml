import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The pages of the gallery: back, "2 / 3", forward.
Row {
    id: root

    property meetingGalleryPager pager
    property var previousAction: null
    property var nextAction: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    objectName: "meeting-gallery-pager"
    spacing: 8

    MeetingChevronButton {
        objectName: "meeting-gallery-previous"
        glyph: 0xF2AA
        tooltip: L10n.french ? "Page précédente" : "Previous page"
        pressAction: root.pager.canGoBack ? root.previousAction : null
    }

    FluentText {
        objectName: "meeting-gallery-page"
        anchors.verticalCenter: parent.verticalCenter
        text: root.pager.text
        textStyle: FluentTypography.caption1
        color: root.scenePalette.textSecondary
    }

    MeetingChevronButton {
        objectName: "meeting-gallery-next"
        glyph: 0xF2B0
        tooltip: L10n.french ? "Page suivante" : "Next page"
        pressAction: root.pager.canGoForward ? root.nextAction : null
    }
}
