pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The pre-join audio: four modes as cards; the computer card carries the microphone and the
// speaker, active only while computer audio is the mode. Dial-in is not offered.
ColumnLayout {
    id: root

    required property MeetingCubit cubit
    readonly property int audioMode: MeetingScreens.audioModeOf(root.cubit.state)
    // Positions of MeetingAudioMode.
    readonly property int computerMode: 0
    readonly property int phoneMode: 1
    readonly property int roomMode: 2
    readonly property int noneMode: 3

    objectName: "meeting-prejoin-audio"
    spacing: 8

    AudioModeCard {
        Layout.fillWidth: true
        mode: root.computerMode
        selected: root.audioMode === root.computerMode
        selectAction: mode => MeetingScreens.chooseAudioMode(root.cubit, mode)
        detail: Component {
            ComputerAudioDetail {
                cubit: root.cubit
                active: root.audioMode === root.computerMode
            }
        }
    }

    AudioModeCard {
        Layout.fillWidth: true
        mode: root.phoneMode
        selected: root.audioMode === root.phoneMode
        selectAction: mode => MeetingScreens.chooseAudioMode(root.cubit, mode)
        disabledReason: L10n.french ? "La composition téléphonique n'est pas activée pour cette organisation."
                                    : "Dial-in is not enabled for this organisation."
    }

    AudioModeCard {
        Layout.fillWidth: true
        mode: root.roomMode
        selected: root.audioMode === root.roomMode
        selectAction: mode => MeetingScreens.chooseAudioMode(root.cubit, mode)
    }

    AudioModeCard {
        Layout.fillWidth: true
        mode: root.noneMode
        selected: root.audioMode === root.noneMode
        selectAction: mode => MeetingScreens.chooseAudioMode(root.cubit, mode)
    }

    Item {
        Layout.fillHeight: true
    }
}
