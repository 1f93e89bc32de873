import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// Captions and transcripts.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsSwitchRow {
            objectName: "settings-live-captions"
            settings: root.settings
            label: L10n.french ? "Sous-titres en direct" : "Live captions"
            icon: 0xE379
            field: "liveCaptions"
        }
        SettingsChoiceRow {
            objectName: "settings-caption-language"
            settings: root.settings
            label: L10n.french ? "Langue des sous-titres" : "Caption language"
            icon: 0xF833
            field: "captionLanguage"
        }
        SettingsSwitchRow {
            objectName: "settings-filter-profanity"
            settings: root.settings
            label: L10n.french ? "Masquer les grossièretés" : "Filter profane words"
            icon: 0xED19
            field: "filterProfanity"
        }
        SettingsSwitchRow {
            objectName: "settings-save-transcripts"
            settings: root.settings
            label: L10n.french ? "Enregistrer les transcriptions" : "Save transcripts"
            icon: 0xE557
            field: "saveTranscripts"
        }
    }
}
