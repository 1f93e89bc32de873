import QtQuick
import QtQuick.Layouts
import Vesk.L10n
import Vesk.More

// App permissions: four switches.
ColumnLayout {
    id: root

    required property SettingsCubit settings

    spacing: 0

    SettingsCard {
        SettingsSwitchRow {
            objectName: "settings-permission-media"
            settings: root.settings
            label: L10n.french ? "Média (caméra, microphone, haut-parleurs)" : "Media (camera, microphone, speakers)"
            icon: 0xF254
            field: "mediaPermission"
        }
        SettingsSwitchRow {
            objectName: "settings-permission-location"
            settings: root.settings
            label: L10n.french ? "Localisation" : "Location"
            icon: 0xF4F8
            field: "locationPermission"
        }
        SettingsSwitchRow {
            objectName: "settings-permission-notifications"
            settings: root.settings
            label: "Notifications"
            icon: 0xF114
            field: "notificationsPermission"
        }
        SettingsSwitchRow {
            objectName: "settings-permission-links"
            settings: root.settings
            label: L10n.french ? "Liens externes" : "External links"
            icon: 0xF4E4
            field: "externalLinksPermission"
        }
    }
}
