import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// Privacy: three switches.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsSwitchRow {
            objectName: "settings-read-receipts"
            settings: root.settings
            label: L10n.french ? "Confirmations de lecture" : "Read receipts"
            icon: 0xF298
            field: "readReceipts"
        }
        SettingsSwitchRow {
            objectName: "settings-optional-diagnostics"
            settings: root.settings
            label: L10n.french ? "Données de diagnostic facultatives" : "Optional diagnostic data"
            icon: 0xE45F
            field: "optionalDiagnostics"
        }
        SettingsSwitchRow {
            objectName: "settings-in-app-surveys"
            settings: root.settings
            label: L10n.french ? "Enquêtes dans l'application" : "In-app surveys"
            icon: 0xE99F
            field: "inAppSurveys"
        }
    }
}
