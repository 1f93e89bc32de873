pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Device settings" of a live meeting over the gateway's media: the machine's microphones,
// speakers and cameras, each showing the one in use; every choice takes effect at once.
FluentDialogRoute {
    id: root

    required property MeetingCubit cubit

    objectName: "meeting-real-device-settings"
    dialog: Component {
        FluentDialog {
            id: card

            property bool noiseSuppression: MeetingScreens.noiseSuppression()

            objectName: "meeting-real-device-settings-card"
            preferredWidth: 520
            title: L10n.french ? "Paramètres du périphérique" : "Device settings"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-device-settings-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]
            Component.onCompleted: choices.load()

            MeetingDeviceChoices {
                id: choices

                cubit: root.cubit
            }

            FluentSpinner {
                objectName: "meeting-device-settings-loading"
                visible: !choices.loaded
                anchors.horizontalCenter: parent.horizontalCenter
            }

            ColumnLayout {
                visible: choices.loaded
                width: parent.width
                spacing: 0

                DeviceChoice {
                    objectName: "meeting-device-mic"
                    Layout.fillWidth: true
                    label: L10n.french ? "Micro" : "Mic"
                    devices: choices.microphones
                    inUse: choices.microphoneInUse
                    nameOf: deviceId => choices.nameOf(L10n.current, deviceId)
                    chooseAction: deviceId => choices.chooseMicrophone(deviceId)
                }

                DeviceChoice {
                    objectName: "meeting-device-speaker"
                    Layout.fillWidth: true
                    label: L10n.french ? "Haut-parleur" : "Speaker"
                    devices: choices.speakers
                    inUse: choices.speakerInUse
                    nameOf: deviceId => choices.nameOf(L10n.current, deviceId)
                    chooseAction: deviceId => choices.chooseSpeaker(deviceId)
                }

                DeviceChoice {
                    objectName: "meeting-device-camera"
                    Layout.fillWidth: true
                    label: L10n.french ? "Caméra" : "Camera"
                    devices: choices.cameras
                    inUse: choices.cameraInUse
                    nameOf: deviceId => choices.nameOf(L10n.current, deviceId)
                    chooseAction: deviceId => choices.chooseCamera(deviceId)
                }

                FluentSwitch {
                    objectName: "meeting-device-noise"
                    Layout.topMargin: 16
                    label: L10n.french ? "Supprimer le bruit de fond" : "Background noise suppression"
                    value: card.noiseSuppression
                    changeAction: on => {
                        card.noiseSuppression = on;
                        MeetingScreens.setNoiseSuppression(root.cubit, on);
                    }
                }
            }
        }
    }
}
