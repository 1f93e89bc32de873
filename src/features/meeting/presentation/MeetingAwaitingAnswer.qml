import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// A direct call that nobody answered yet: the callee, "Calling…" and their name.
ColumnLayout {
    id: root

    // "" when the call names nobody.
    property string name: ""
    property bool hasPerson: false
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)

    objectName: "meeting-awaiting-answer"
    spacing: 0

    FluentAvatar {
        Layout.alignment: Qt.AlignHCenter
        visible: root.hasPerson
        name: MeetingSceneRules.displayName(L10n.current, root.name)
        size: 160
    }

    MeetingAvatar {
        Layout.alignment: Qt.AlignHCenter
        visible: !root.hasPerson
        size: 160
    }

    FluentText {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 28
        text: L10n.french ? "Appel en cours…" : "Calling…"
        textStyle: FluentTypography.subtitle1
        color: root.scenePalette.textPrimary
    }

    FluentText {
        objectName: "meeting-awaiting-name"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        text: root.name !== "" ? root.name : (L10n.french ? "En attente de réponse." : "Waiting for an answer.")
        textStyle: FluentTypography.body1
        color: root.scenePalette.textSecondary
    }
}
