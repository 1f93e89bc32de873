import QtQuick
import Vesk.More

// A row whose control is the switch of one boolean setting: of the application settings, or of
// the notification settings with `notifications`.
SettingsRow {
    id: root

    required property SettingsCubit settings
    property string field: ""
    property bool notifications: false
    readonly property var values: root.notifications ? root.settings.state.notifications : root.settings.state.app

    control: SettingsSwitchControl {
        value: root.values[root.field] === true
        semanticLabel: root.label
        changeAction: root.notifications ? value => root.settings.changeNotifications(root.field, value)
                                         : value => root.settings.changeApp(root.field, value)
    }
}
