pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The teams area's menus and dialogs, over the page's state holder: the page places one of these
// over its whole area and its controls call the `open…` functions. Menus and dialogs are made
// the first time they open.
Item {
    id: root

    property TeamsCubit cubit: null
    readonly property TeamsDialogActions actions: AppScope.createTeamsDialogActions(root, root.cubit)

    // What a menu was opened for.
    property string menuChannelId: ""
    property string menuTeamId: ""
    property string notificationsChannelId: ""

    function openFilterMenu(anchor) {
        filterMenu.openFor(anchor);
    }
    function openTeamsMoreMenu(anchor) {
        teamsMoreMenu.openFor(anchor);
    }
    function openChannelMenu(anchor, channelId) {
        root.menuChannelId = channelId;
        channelMenu.openFor(anchor);
    }
    function openTeamMenu(anchor, teamId) {
        root.menuTeamId = teamId;
        teamMenu.openFor(anchor);
    }
    function openChannelNotifications(channelId) {
        root.notificationsChannelId = channelId;
        notificationsHost.active = true;
        (notificationsHost.object as FluentDialogRoute).open();
    }
    function openChannelSettings(channelId) {
        channelSettings.openFor(channelId, "");
    }
    function openChannelWebhooks(channelId) {
        channelWebhooks.openFor(channelId);
    }
    function openCreateChannel(teamId) {
        createChannel.openFor(teamId);
    }
    function openJoinOrCreateTeam() {
        joinOrCreate.open();
    }
    function openManageTeam(teamId) {
        manageTeam.openFor(teamId);
    }
    function openAddMember(teamId) {
        addMember.openFor(teamId);
    }
    function openAllChannels(teamId) {
        allChannels.openFor(teamId);
    }

    objectName: "teams-dialogs"

    FluentMenuHost {
        id: filterMenu

        component: FluentMenu {
            objectName: "teams-filter-menu"
            alignRight: true
            minWidth: 220

            FluentMenuItem {
                objectName: "teams-filter-all"
                label: L10n.french ? "Toutes les équipes" : "All teams"
                checked: root.cubit !== null && !root.cubit.state.unreadOnly
                pressAction: () => root.cubit.setUnreadOnly(false)
            }
            FluentMenuItem {
                objectName: "teams-filter-unread"
                label: L10n.french ? "Non lus seulement" : "Unread only"
                checked: root.cubit !== null && root.cubit.state.unreadOnly
                pressAction: () => root.cubit.setUnreadOnly(true)
            }
        }
    }

    FluentMenuHost {
        id: teamsMoreMenu

        component: FluentMenu {
            objectName: "teams-more-menu"
            alignRight: true
            minWidth: 260

            // Every entry keeps the tick column of "Show hidden channels", so the labels line up.

            FluentMenuItem {
                objectName: "teams-more-join-or-create"
                checkColumn: true
                icon: 0xE911
                label: L10n.french ? "Rejoindre ou créer une équipe" : "Join or create a team"
                pressAction: () => root.openJoinOrCreateTeam()
            }
            FluentMenuItem {
                objectName: "teams-more-create-channel"
                checkColumn: true
                icon: 0xE2BF
                label: L10n.french ? "Créer un canal" : "Create a channel"
                pressAction: () => root.openCreateChannel("")
            }
            FluentMenuDivider {}
            FluentMenuItem {
                objectName: "teams-more-show-hidden"
                icon: 0xE5F2
                label: L10n.french ? "Afficher les canaux masqués" : "Show hidden channels"
                checked: root.cubit !== null && root.cubit.state.showHidden
                pressAction: () => root.cubit.setShowHidden(!root.cubit.state.showHidden)
            }
        }
    }

    FluentMenuHost {
        id: channelMenu

        component: FluentMenu {
            objectName: "channel-more-menu"
            alignRight: true
            minWidth: 260

            // Every entry keeps the tick column of the pin, so the labels line up.

            FluentMenuItem {
                objectName: "channel-menu-notifications"
                checkColumn: true
                icon: 0xF114
                label: L10n.french ? "Notifications du canal" : "Channel notifications"
                pressAction: () => root.openChannelNotifications(root.menuChannelId)
            }
            FluentMenuItem {
                objectName: "channel-menu-pin"
                icon: 0xF601
                label: L10n.french ? "Épingler le canal" : "Pin channel"
                checked: root.actions.revision >= 0 && root.actions.isChannelPinned(root.menuChannelId)
                pressAction: () => root.cubit.togglePinned(root.menuChannelId)
            }
            FluentMenuDivider {
                visible: root.actions.managementAvailable
            }
            FluentMenuItem {
                objectName: "channel-menu-settings"
                checkColumn: true
                visible: root.actions.managementAvailable
                icon: 0xF6A9
                label: L10n.french ? "Réglages du canal" : "Channel settings"
                pressAction: () => root.openChannelSettings(root.menuChannelId)
            }
            FluentMenuItem {
                objectName: "channel-menu-webhooks"
                checkColumn: true
                visible: root.actions.managementAvailable
                icon: 0xE999
                label: L10n.french ? "Webhooks du canal" : "Channel webhooks"
                pressAction: () => root.openChannelWebhooks(root.menuChannelId)
            }
            FluentMenuDivider {}
            FluentMenuItem {
                objectName: "channel-menu-hide"
                checkColumn: true
                icon: 0xE5F5
                label: L10n.french ? "Masquer" : "Hide"
                pressAction: () => root.cubit.toggleChannelHidden(root.menuChannelId)
            }
        }
    }

    FluentMenuHost {
        id: teamMenu

        component: FluentMenu {
            objectName: "team-menu"
            alignRight: true
            minWidth: 200

            FluentMenuItem {
                objectName: "team-menu-manage"
                icon: 0xF5B6
                label: L10n.french ? "Gérer l'équipe" : "Manage team"
                pressAction: () => root.openManageTeam(root.menuTeamId)
            }
            FluentMenuItem {
                objectName: "team-menu-add-channel"
                icon: 0xE2BF
                label: L10n.french ? "Ajouter un canal" : "Add channel"
                pressAction: () => root.openCreateChannel(root.menuTeamId)
            }
            FluentMenuItem {
                objectName: "team-menu-add-member"
                icon: 0xF5C2
                label: L10n.french ? "Ajouter un membre" : "Add member"
                pressAction: () => root.openAddMember(root.menuTeamId)
            }
            FluentMenuDivider {}
            FluentMenuItem {
                objectName: "team-menu-leave"
                danger: true
                icon: 0xE568
                label: L10n.french ? "Quitter l'équipe" : "Leave team"
                pressAction: () => root.actions.leaveTeam(root.menuTeamId)
            }
        }
    }

    // The member's notifications of one channel: a choice takes effect at once.
    FluentLoader {
        id: notificationsHost

        active: false
        component: FluentDialogRoute {
            objectName: "channel-notifications-route"
            dialog: Component {
                FluentDialog {
                    id: notificationsDialog

                    property int level: root.actions.notificationsOf(root.notificationsChannelId)

                    objectName: "channel-notifications-dialog"
                    title: L10n.french ? "Notifications du canal" : "Channel notifications"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "channel-notifications-done"
                            label: L10n.french ? "Terminé" : "Done"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    ]

                    Column {
                        width: parent ? parent.width : 0
                        spacing: 4

                        Repeater {
                            model: [
                                {level: 0, en: "All activity", fr: "Toute l'activité"},
                                {level: 1, en: "Mentions only", fr: "Mentions seulement"},
                                {level: 2, en: "Mute", fr: "Couper le son"}
                            ]

                            FluentRadio {
                                required property var modelData

                                objectName: "channel-notifications-" + modelData.level
                                value: modelData.level
                                groupValue: notificationsDialog.level
                                label: L10n.french ? modelData.fr : modelData.en
                                changeAction: level => {
                                    if (level !== notificationsDialog.level) {
                                        notificationsDialog.level = level;
                                        root.actions.setChannelNotifications(root.notificationsChannelId, level);
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ChannelSettingsDialog {
        id: channelSettings

        actions: root.actions
    }

    ChannelWebhooksDialog {
        id: channelWebhooks

        actions: root.actions
    }

    CreateChannelDialog {
        id: createChannel

        actions: root.actions
    }

    JoinOrCreateTeamModule {
        id: joinOrCreate

        actions: root.actions
    }

    ManageTeamDialog {
        id: manageTeam

        actions: root.actions
        onTeamDeleted: count => notice.show(TeamsDialogTexts.teamDeleted(L10n.localeName, count))
    }

    AddMemberDialog {
        id: addMember

        actions: root.actions
    }

    AllChannelsDialog {
        id: allChannels

        actions: root.actions
    }

    TeamsNotice {
        id: notice

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
