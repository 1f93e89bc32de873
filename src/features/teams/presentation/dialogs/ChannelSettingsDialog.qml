pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The settings of one channel: for its owner or an administrator the moderation settings, the
// members, the bans, rename, archive, delete and the advanced panel; for a plain member a
// notice and their own notification settings. `openFor` reads the members and the member's
// role first, then shows the dialog; everything it awaits ends with it.
Item {
    id: root

    property TeamsDialogActions actions: null
    property ChannelSettingsSession session: null
    // The member whose menu is open.
    property var menuMember: ({})

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    signal closed()

    function openFor(channelId, channelName) {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions !== null ? root.actions.channelSettings(root, channelId, channelName) : null;
        if (root.session !== null)
            root.session.prepare();
    }

    objectName: "channel-settings"

    Connections {
        target: root.session

        function onReady() {
            root.session.reload();
            routeHost.active = true;
            root.route.open();
        }
        function onDeleted() {
            root.route.close();
        }
    }

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "channel-settings-route"
            onFinished: {
                // The session stays until the next opening, so the closing dialog still reads
                // it; it drops every answer from now on.
                if (root.session !== null)
                    root.session.close();
                root.actions.reloadTeams();
                root.closed();
            }
            dialog: Component {
                FluentDialog {
                    objectName: "channel-settings-dialog"
                    title: L10n.french ? "Réglages du canal" : "Channel settings"
                    preferredWidth: 460
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "channel-settings-close"
                            label: L10n.french ? "Fermer" : "Close"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => root.route.close()
                        }
                    ]

                    ChannelSettingsBody {
                        width: parent ? parent.width : 0
                        session: root.session
                        openMemberMenu: (anchor, member) => {
                            root.menuMember = member;
                            memberMenu.openFor(anchor);
                        }
                        askDelete: () => {
                            deleteHost.active = true;
                            deleteHost.object.open();
                        }
                    }
                }
            }
        }
    }

    FluentMenuHost {
        id: memberMenu

        component: FluentMenu {
            objectName: "channel-member-menu"
            alignRight: true
            minWidth: 200

            FluentMenuItem {
                objectName: "channel-member-make-admin"
                visible: root.menuMember.role !== "ADMIN"
                icon: 0xEAD4
                label: L10n.french ? "Nommer administrateur" : "Make admin"
                pressAction: () => root.session.setRole(root.menuMember.userId, "ADMIN")
            }
            FluentMenuItem {
                objectName: "channel-member-remove-rights"
                visible: root.menuMember.role !== "MEMBER"
                icon: 0xF6C0
                label: L10n.french ? "Retirer les droits" : "Remove rights"
                pressAction: () => root.session.setRole(root.menuMember.userId, "MEMBER")
            }
            FluentMenuItem {
                objectName: "channel-member-unmute"
                visible: root.menuMember.muted === true
                icon: 0xEB42
                label: L10n.french ? "Rétablir la parole" : "Unmute"
                pressAction: () => root.session.unmute(root.menuMember.userId)
            }
            FluentMenuItem {
                objectName: "channel-member-mute"
                visible: root.menuMember.muted !== true
                icon: 0xEB4F
                label: L10n.french ? "Réduire au silence 1 heure" : "Mute for 1 hour"
                pressAction: () => root.session.mute(root.menuMember.userId)
            }
            FluentMenuDivider {}
            FluentMenuItem {
                objectName: "channel-member-ban"
                danger: true
                icon: 0xF5D4
                label: L10n.french ? "Bannir du canal" : "Ban from channel"
                pressAction: () => root.session.ban(root.menuMember.userId)
            }
        }
    }

    // Deleting asks first.
    FluentLoader {
        id: deleteHost

        active: false
        component: ConfirmDeleteDialog {
            objectName: "channel-delete-confirm"
            title: L10n.french ? "Supprimer ce canal ?" : "Delete this channel?"
            onFinished: result => {
                if (result === true && root.session !== null)
                    root.session.deleteChannel();
            }
        }
    }
}
