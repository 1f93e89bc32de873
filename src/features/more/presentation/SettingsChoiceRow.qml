import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.More

// A row whose control is the kit's drop-down over the choices of one setting (SettingsTexts),
// each shown by its label. By default it reads and sets that field of the application settings,
// or of the notification settings with `notifications`; `value` and `changeAction` may say
// otherwise (the theme state's choices).
SettingsRow {
    id: root

    required property SettingsCubit settings
    property string field: ""
    // The choices and their texts; the field's name unless told.
    property string choices: root.field
    property bool notifications: false
    property real fieldWidth: 150
    property var value: (root.notifications ? root.settings.state.notifications : root.settings.state.app)[root.field]
    property var changeAction: root.notifications ? choice => root.settings.changeNotifications(root.field, choice)
                                                  : choice => root.settings.changeApp(root.field, choice)

    control: FluentDropdown {
        objectName: "dropdown"
        fieldWidth: root.fieldWidth
        label: ""
        items: SettingsTexts.choices(root.choices)
        labelOf: choice => SettingsTexts.label(L10n.french, root.choices, choice)
        value: root.value
        changeAction: root.changeAction
    }
}
