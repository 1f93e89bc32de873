import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.L10n
import Vesk.More

// General: the language and density of the theme state, running in the background and launch
// at sign-in.
ColumnLayout {
    id: root

    required property SettingsCubit settings
    readonly property var theme: AppScope.themeCubit

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-language"
            settings: root.settings
            label: L10n.french ? "Langue" : "Language"
            icon: 0xF4F3
            choices: "language"
            value: SettingsTexts.languageOf(root.theme !== null ? root.theme.state.locale : "")
            changeAction: code => root.theme.setLocaleTag(code === "system" ? "" : code)
        }
        SettingsChoiceRow {
            objectName: "settings-density"
            settings: root.settings
            label: L10n.french ? "Densité" : "Density"
            icon: 0xECFF
            choices: "density"
            value: root.theme !== null ? root.theme.state.density : 0
            changeAction: density => root.theme.setDensity(density)
        }
        SettingsSwitchRow {
            objectName: "settings-close-to-tray"
            settings: root.settings
            label: L10n.french ? "Garder l'application ouverte en arrière-plan" : "Keep the application running in the background"
            icon: 0xF359
            field: "closeToTray"
        }
        SettingsSwitchRow {
            objectName: "settings-launch-on-startup"
            settings: root.settings
            label: L10n.french ? "Ouvrir l'application au démarrage" : "Open application on startup"
            icon: 0xF60E
            field: "launchOnStartup"
        }
    }
}
