pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Device settings" without the gateway's media (a demonstration meeting, or no media): the
// kinds of microphone, speaker and camera. A choice shows at once and is reported each time.
FluentDialogRoute {
    id: root

    // Positions in MeetingAudioDevice, MicrophoneDevice and CameraDevice, read when it opens.
    property int speaker: 0
    property int microphone: 0
    property int camera: 0
    property var audioDeviceAction: null
    property var micDeviceAction: null
    property var cameraDeviceAction: null
    property var noiseSuppressionAction: null

    objectName: "meeting-device-settings"
    dialog: Component {
        FluentDialog {
            id: card

            property int speaker: root.speaker
            property int microphone: root.microphone
            property int camera: root.camera
            property bool noiseSuppression: MeetingScreens.noiseSuppression()

            objectName: "meeting-device-settings-card"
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
            // Values taken once: later changes of the holder's state do not move the choices.
            Component.onCompleted: {
                card.speaker = root.speaker;
                card.microphone = root.microphone;
                card.camera = root.camera;
            }

            ColumnLayout {
                width: parent.width
                spacing: 16

                FluentDropdown {
                    objectName: "meeting-device-mic"
                    Layout.fillWidth: true
                    fieldWidth: Infinity
                    icon: 0xE7F9
                    label: L10n.french ? "Micro" : "Mic"
                    items: [0, 1]
                    value: card.microphone
                    labelOf: device => MeetingScreens.microphoneLabel(L10n.current, device)
                    changeAction: device => {
                        card.microphone = device;
                        if (root.micDeviceAction !== null)
                            root.micDeviceAction.call(null, device);
                    }
                }

                FluentDropdown {
                    objectName: "meeting-device-speaker"
                    Layout.fillWidth: true
                    fieldWidth: Infinity
                    icon: 0xEB42
                    label: L10n.french ? "Haut-parleur" : "Speaker"
                    items: [0, 1, 2]
                    value: card.speaker
                    labelOf: device => MeetingScreens.audioDeviceLabel(L10n.current, device)
                    changeAction: device => {
                        card.speaker = device;
                        if (root.audioDeviceAction !== null)
                            root.audioDeviceAction.call(null, device);
                    }
                }

                FluentDropdown {
                    objectName: "meeting-device-camera"
                    Layout.fillWidth: true
                    fieldWidth: Infinity
                    icon: 0xF84C
                    label: L10n.french ? "Caméra" : "Camera"
                    items: [0, 1]
                    value: card.camera
                    labelOf: device => MeetingScreens.cameraLabel(L10n.current, device)
                    changeAction: device => {
                        card.camera = device;
                        if (root.cameraDeviceAction !== null)
                            root.cameraDeviceAction.call(null, device);
                    }
                }

                FluentSwitch {
                    objectName: "meeting-device-noise"
                    label: L10n.french ? "Supprimer le bruit de fond" : "Background noise suppression"
                    value: card.noiseSuppression
                    changeAction: on => {
                        card.noiseSuppression = on;
                        MeetingScreens.setNoiseSuppression(null, on);
                        if (root.noiseSuppressionAction !== null)
                            root.noiseSuppressionAction.call(null, on);
                    }
                }
            }
        }
    }
}
