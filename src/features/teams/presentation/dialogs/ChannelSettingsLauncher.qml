import QtQuick
import Vesk.App
import Vesk.Teams

// The channel settings as the chat's conversation menu opens them, loaded by address (the chat
// imports no teams module): the same dialog, over the container's services, without a teams
// holder to reload afterwards. It opens them for its channel as soon as it is made.
Item {
    id: root

    property string channelId: ""
    property string channelName: ""
    readonly property TeamsDialogActions actions: AppScope.createTeamsDialogActions(root, null)

    objectName: "channel-settings-launcher"
    Component.onCompleted: settings.openFor(root.channelId, root.channelName)

    ChannelSettingsDialog {
        id: settings

        actions: root.actions
    }
}
