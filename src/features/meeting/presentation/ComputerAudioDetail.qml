import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The microphone and speaker of computer audio. Shown whatever the mode; outside computer
// audio it is dimmed and none of its controls reacts.
ColumnLayout {
    id: root

    required property MeetingCubit cubit
    // Computer audio is the mode.
    required property bool active
    readonly property string micLabel: L10n.french ? "Micro" : "Mic"

    objectName: "meeting-computer-audio"
    opacity: root.active ? 1 : 0.4
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 10

        FluentIcon {
            glyph: root.cubit.state.micOn ? 0xE7F9 : 0xE7FE
            size: 20
            color: FluentTheme.colors.foreground1
        }

        FluentDropdown {
            objectName: "meeting-prejoin-mic"
            Layout.fillWidth: true
            fieldWidth: Infinity
            items: [0, 1]
            labelOf: device => MeetingScreens.microphoneLabel(L10n.current, device)
            value: MeetingScreens.micDeviceOf(root.cubit.state)
            spokenLabel: root.micLabel
            changeAction: root.active ? device => MeetingScreens.chooseMicDevice(root.cubit, device) : null
        }

        FluentSwitch {
            objectName: "meeting-prejoin-mic-switch"
            value: root.cubit.state.micOn
            semanticLabel: root.micLabel
            changeAction: root.active ? on => root.cubit.setMic(on) : null
        }
    }

    FluentDivider {
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 10

        FluentIcon {
            glyph: 0xEB42
            size: 20
            color: FluentTheme.colors.foreground1
        }

        FluentDropdown {
            objectName: "meeting-prejoin-speaker"
            Layout.fillWidth: true
            fieldWidth: Infinity
            items: [0, 1, 2]
            labelOf: device => MeetingScreens.audioDeviceLabel(L10n.current, device)
            value: MeetingScreens.audioDeviceOf(root.cubit.state)
            spokenLabel: L10n.french ? "Haut-parleur" : "Speaker"
            changeAction: root.active ? device => MeetingScreens.chooseAudioDevice(root.cubit, device) : null
        }
    }
}
