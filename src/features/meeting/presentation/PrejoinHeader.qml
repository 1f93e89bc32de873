import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The pre-join page's header: the brand mark, the meeting's title and its date line.
ColumnLayout {
    id: root

    required property MeetingCubit cubit
    required property meetingPalette scenePalette
    readonly property string schedule: MeetingScreens.scheduleOf(L10n.current, root.cubit.state)

    spacing: 0

    FluentIcon {
        objectName: "meeting-brand-mark"
        Layout.alignment: Qt.AlignHCenter
        glyph: 0xF84D
        size: 32
        color: FluentTheme.colors.brandForeground1
    }

    FluentText {
        objectName: "meeting-prejoin-title"
        Layout.topMargin: 12
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: MeetingScreens.titleOf(L10n.current, root.cubit.state)
        textStyle: FluentTypography.subtitle1
        color: root.scenePalette.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    FluentText {
        objectName: "meeting-prejoin-schedule"
        visible: root.schedule !== ""
        Layout.topMargin: 4
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.schedule
        textStyle: FluentTypography.body1
        color: root.scenePalette.textSecondary
    }
}
