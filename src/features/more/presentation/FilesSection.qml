import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// Files.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-open-files-in"
            settings: root.settings
            label: L10n.french ? "Ouvrir les fichiers dans" : "Open files in"
            icon: 0xF582
            field: "openFilesIn"
            fieldWidth: 240
        }
        SettingsSwitchRow {
            objectName: "settings-auto-download"
            settings: root.settings
            label: L10n.french ? "Télécharger automatiquement les pièces jointes" : "Download attachments automatically"
            icon: 0xF150
            field: "autoDownloadAttachments"
        }
        SettingsSwitchRow {
            objectName: "settings-keep-offline"
            settings: root.settings
            label: L10n.french ? "Garder les fichiers récents hors connexion" : "Keep recent files offline"
            icon: 0xE3A8
            field: "keepFilesOffline"
        }
    }
}
