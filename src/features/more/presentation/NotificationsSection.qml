pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// Notifications: the alerts of each kind of activity, the meetings' notifications, and an entry
// per app of the catalogue that opens its alerts (`openApp(appId)`).
ColumnLayout {
    id: root

    required property SettingsCubit settings
    // The app catalogue: objects with `id` and `name`.
    property var catalogue: []
    property var openApp: null
    readonly property var values: root.settings.state.notifications

    spacing: 0

    SettingsCard {
        SettingsChoiceRow {
            objectName: "settings-notifications-mentions"
            settings: root.settings
            notifications: true
            label: "Mentions"
            icon: 0xF53C
            field: "mentionsAlert"
            fieldWidth: 260
        }
        SettingsChoiceRow {
            objectName: "settings-notifications-replies"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Réponses" : "Replies"
            icon: 0xF177
            field: "repliesAlert"
            fieldWidth: 260
        }
        SettingsChoiceRow {
            objectName: "settings-notifications-reactions"
            settings: root.settings
            notifications: true
            label: L10n.french ? "J'aime et réactions" : "Likes and reactions"
            icon: 0xF3E0
            field: "reactionsAlert"
            fieldWidth: 260
        }
        SettingsChoiceRow {
            objectName: "settings-notifications-channel-posts"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Publications dans les canaux affichés et épinglés" : "Posts in shown and pinned channels"
            icon: 0xF281
            field: "channelPostsAlert"
            fieldWidth: 260
            // Scaled down to the row's width, against its left edge.
            below: Item {
                implicitHeight: includeReplies.implicitHeight * includeReplies.scale

                FluentCheckbox {
                    id: includeReplies

                    objectName: "settings-notifications-include-replies"
                    transformOrigin: Item.TopLeft
                    scale: Math.min(1, parent.width / Math.max(1, includeReplies.implicitWidth))
                    label: L10n.french ? "Inclure les réponses" : "Include replies"
                    value: root.values.includeChannelReplies
                    changeAction: root.values.channelPostsOn ? value => root.settings.changeNotifications("includeChannelReplies", value) : null
                }
            }
        }
        SettingsSwitchRow {
            objectName: "settings-notifications-missed-calls"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Appels manqués" : "Missed calls"
            icon: 0xE283
            field: "missedCalls"
        }
        SettingsChoiceRow {
            objectName: "settings-notifications-frequency"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Fréquence" : "Frequency"
            icon: 0xF2DD
            field: "frequency"
            fieldWidth: 240
        }
    }

    SettingsGroupHeader {
        title: L10n.french ? "Réunions" : "Meetings"
    }

    SettingsCard {
        SettingsSwitchRow {
            objectName: "settings-notifications-meeting-start"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Notifications de début de réunion" : "Meeting start notifications"
            icon: 0xF21D
            field: "meetingStart"
        }
        SettingsChoiceRow {
            objectName: "settings-notifications-meeting-chat"
            settings: root.settings
            notifications: true
            label: L10n.french ? "Notifications de conversation de réunion" : "Meeting chat notifications"
            icon: 0xF286
            field: "meetingChat"
        }
    }

    SettingsGroupHeader {
        visible: root.catalogue.length > 0
        title: L10n.french ? "Applications" : "Apps"
    }

    SettingsCard {
        visible: root.catalogue.length > 0

        Repeater {
            model: root.catalogue

            SettingsRow {
                required property var modelData
                required property int index

                objectName: "settings-notifications-app-" + modelData.id
                divider: index > 0
                label: modelData.name
                icon: 0xF133
                chevron: true
                tapAction: () => root.openApp.call(null, modelData.id)
            }
        }
    }
}
