pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The alerts of one app's notifications, one row per kind; a kind never set shows
// "Show in activity".
ColumnLayout {
    id: root

    required property SettingsCubit settings
    property string appId: ""

    spacing: 0

    SettingsCard {
        Repeater {
            model: SettingsTexts.choices("appKind")

            SettingsRow {
                id: row

                required property int modelData
                required property int index

                objectName: "settings-app-alert-" + SettingsTexts.kindName(row.modelData)
                divider: row.index > 0
                label: SettingsTexts.label(L10n.french, "appKind", row.modelData)
                control: FluentDropdown {
                    objectName: "dropdown"
                    fieldWidth: 260
                    items: SettingsTexts.choices("appAlert")
                    labelOf: choice => SettingsTexts.label(L10n.french, "appAlert", choice)
                    value: root.settings.state.notifications.alertOf(root.appId, row.modelData)
                    changeAction: alert => root.settings.setAppAlert(root.appId, row.modelData, alert)
                }
            }
        }
    }
}
