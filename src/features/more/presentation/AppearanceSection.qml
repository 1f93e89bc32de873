import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.L10n
import Vesk.More

// Appearance and accessibility: the theme of the theme state, animations and high contrast.
ColumnLayout {
    id: root

    required property SettingsCubit settings
    readonly property var theme: AppScope.themeCubit

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-theme"
            settings: root.settings
            label: L10n.french ? "Thème" : "Theme"
            icon: 0xE452
            choices: "theme"
            value: root.theme !== null ? root.theme.state.themeMode : 0
            changeAction: mode => root.theme.setThemeMode(mode)
        }
        SettingsSwitchRow {
            objectName: "settings-animations"
            settings: root.settings
            label: "Animations"
            icon: 0xEB33
            field: "animations"
        }
        SettingsSwitchRow {
            objectName: "settings-high-contrast"
            settings: root.settings
            label: L10n.french ? "Contraste élevé" : "High contrast"
            icon: 0xF103
            field: "highContrast"
        }
    }
}
