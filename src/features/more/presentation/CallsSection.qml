import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// Calls: forwarding, the ringtone (kept across runs; nothing plays on choice), emergency calls.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-call-forwarding"
            settings: root.settings
            label: L10n.french ? "Renvoi d'appel" : "Call forwarding"
            icon: 0xE27D
            field: "callForwarding"
        }
        SettingsChoiceRow {
            objectName: "settings-ringtone"
            settings: root.settings
            label: L10n.french ? "Sonnerie" : "Ringtone"
            icon: 0xE854
            field: "ringtone"
        }
        SettingsSwitchRow {
            objectName: "settings-emergency-calls"
            settings: root.settings
            label: L10n.french ? "Appels de secours" : "Emergency calls"
            icon: 0xF11E
            field: "emergencyCalls"
        }
    }
}
