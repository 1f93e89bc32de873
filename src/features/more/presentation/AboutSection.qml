import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// About: the version, the legal notice and the way to the application's about dialog.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsRow {
            objectName: "settings-about-version"
            label: "Version 1.0.1"
            icon: 0xF4A3
        }
        SettingsRow {
            objectName: "settings-about-legal"
            label: L10n.french ? "Mentions légales" : "Legal notices"
            icon: 0xEA50
            below: FluentText {
                objectName: "settings-about-legal-text"
                text: L10n.french ? "QuenorVesk est édité par Quenorlink (" + SettingsTexts.makerCity + "). Les données restent hébergées dans l'espace UEMOA."
                                  : "QuenorVesk is published by Quenorlink (" + SettingsTexts.makerCity + "). Data stays hosted within the WAEMU area."
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground2
                wrapMode: Text.Wrap
            }
        }
        SettingsRow {
            objectName: "settings-about-open"
            label: L10n.french ? "À propos" : "About"
            icon: 0xF4A3
            control: FluentButton {
                objectName: "settings-about-open-button"
                label: L10n.french ? "Ouvrir" : "Open"
                pressAction: () => aboutRoute.open()
            }
        }
    }

    AboutDialogRoute {
        id: aboutRoute
    }
}
