import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// Devices: fixed choices, not the machine's device list.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-microphone"
            settings: root.settings
            label: L10n.french ? "Micro" : "Mic"
            icon: 0xE7F9
            field: "microphone"
            fieldWidth: 240
        }
        SettingsChoiceRow {
            objectName: "settings-speaker"
            settings: root.settings
            label: L10n.french ? "Haut-parleur" : "Speaker"
            icon: 0xEB42
            field: "speaker"
            fieldWidth: 240
        }
        SettingsChoiceRow {
            objectName: "settings-camera"
            settings: root.settings
            label: L10n.french ? "Caméra" : "Camera"
            icon: 0xF84C
            field: "camera"
            fieldWidth: 240
        }
        SettingsSwitchRow {
            objectName: "settings-noise-suppression"
            settings: root.settings
            label: L10n.french ? "Supprimer le bruit de fond" : "Background noise suppression"
            icon: 0xEB2F
            field: "noiseSuppression"
        }
    }
}
