pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Common
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// One team as the holder has it: its identity, channels and members; with the service, rename,
// archive and, once archived, delete (asked first). An owner or admin removes members. One action
// runs at a time; the service's refusal shows in one line.
Item {
    id: root

    property TeamsDialogActions actions: null
    property ManageTeamSession session: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    signal teamDeleted(int count)

    function openFor(teamId) {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions.manageTeam(root, teamId);
        routeHost.active = true;
        root.route.open();
    }

    objectName: "manage-team"

    Connections {
        target: root.session

        function onDeleted(count) {
            root.route.close();
            root.teamDeleted(count);
        }
    }

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "manage-team-route"
            onFinished: root.session.close()
            dialog: Component {
                FluentDialog {
                    id: dialog

                    readonly property managedTeam team: root.session.team
                    readonly property bool canRemove: dialog.team.role === 0 || dialog.team.role === 1

                    objectName: "manage-team-dialog"
                    title: L10n.french ? "Gérer l'équipe" : "Manage team"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "manage-team-done"
                            label: L10n.french ? "Terminé" : "Done"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    ]

                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 0

                        RowLayout {
                            spacing: 12

                            FluentAvatar {
                                name: dialog.team.name
                                size: 32
                            }
                            FluentText {
                                objectName: "manage-team-name"
                                Layout.fillWidth: true
                                text: dialog.team.name
                                textStyle: FluentTypography.subtitle2
                                color: FluentTheme.colors.foreground1
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }

                        Flow {
                            readonly property string visibilityLabel: dialog.team.visibility === 0
                                ? (L10n.french ? "Équipe publique" : "Public team")
                                : dialog.team.visibility === 1 ? (L10n.french ? "Équipe privée" : "Private team") : ""
                            readonly property string roleLabel: dialog.team.role === 0
                                ? (L10n.french ? "Propriétaire" : "Owner")
                                : dialog.team.role === 1 ? (L10n.french ? "Administrateur" : "Admin")
                                : dialog.team.role === 2 ? (L10n.french ? "Membre" : "Member") : ""

                            id: badges

                            objectName: "manage-team-badges"
                            visible: badges.visibilityLabel !== "" || badges.roleLabel !== ""
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            spacing: 8

                            FluentBadge {
                                visible: badges.visibilityLabel !== ""
                                label: badges.visibilityLabel
                            }
                            FluentBadge {
                                objectName: "manage-team-role"
                                visible: badges.roleLabel !== ""
                                label: badges.roleLabel
                            }
                        }

                        FluentText {
                            visible: dialog.team.description !== ""
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            text: dialog.team.description
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground2
                            wrapMode: Text.Wrap
                        }

                        ColumnLayout {
                            visible: root.session.isRemote
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            spacing: 0

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8

                                FluentTextInput {
                                    objectName: "manage-team-rename-field"
                                    Layout.fillWidth: true
                                    hint: L10n.french ? "Nom de l'équipe" : "Team name"
                                    text: root.session.nameText
                                    changeAction: value => root.session.nameText = value
                                }
                                FluentButton {
                                    objectName: "manage-team-rename"
                                    label: L10n.french ? "Renommer" : "Rename"
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: root.session.busy === "" ? () => root.session.rename() : null
                                }
                            }

                            FluentText {
                                objectName: "manage-team-refused"
                                visible: root.session.refused
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                text: L10n.french ? "Le service a refusé cette action." : "The service refused this action."
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.dangerForeground
                                wrapMode: Text.Wrap
                            }

                            FluentButton {
                                objectName: "manage-team-archive"
                                visible: !dialog.team.archived
                                Layout.topMargin: 12
                                label: L10n.french ? "Archiver l'équipe" : "Archive team"
                                appearance: FluentButtonAppearance.Secondary
                                pressAction: root.session.busy === "" ? () => root.session.archive() : null
                            }

                            FluentButton {
                                objectName: "manage-team-delete"
                                visible: dialog.team.archived
                                Layout.topMargin: 12
                                label: L10n.french ? "Supprimer définitivement" : "Delete permanently"
                                appearance: FluentButtonAppearance.Secondary
                                pressAction: root.session.busy === "" ? () => {
                                    deleteHost.active = true;
                                    deleteHost.object.open();
                                } : null
                            }

                            FluentText {
                                visible: dialog.team.archived
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                text: L10n.french ? "Les canaux de l'équipe deviennent autonomes."
                                                  : "The team's channels become standalone."
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.foreground2
                                wrapMode: Text.Wrap
                            }
                        }

                        FailureBanner {
                            objectName: "manage-team-failure"
                            visible: root.session.failureMessage !== ""
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            message: root.session.failureMessage
                            actionLabel: L10n.french ? "Réessayer" : "Retry"
                            action: () => root.session.retry()
                        }

                        SectionHeading {
                            Layout.topMargin: 16
                            Layout.bottomMargin: 4
                            text: L10n.french ? "Canaux" : "Channels"
                        }

                        Repeater {
                            model: dialog.team.channelNames

                            FluentText {
                                required property string modelData

                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                text: modelData
                                textStyle: FluentTypography.body1
                                color: FluentTheme.colors.foreground2
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }

                        SectionHeading {
                            Layout.topMargin: 16
                            Layout.bottomMargin: 4
                            text: L10n.french ? "Membres" : "Members"
                        }

                        FluentText {
                            objectName: "manage-team-hint"
                            visible: !dialog.team.membersKnown || dialog.team.role === 2
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            Layout.bottomMargin: 4
                            text: !dialog.team.membersKnown
                                ? (L10n.french ? "La liste des membres vient du service : elle n'est pas connue hors connexion."
                                               : "The member list comes from the service; it is not known offline.")
                                : (L10n.french ? "Seul un propriétaire ou un administrateur de l'équipe peut retirer un membre."
                                               : "Only a team owner or admin can remove a member.")
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground2
                            wrapMode: Text.Wrap
                        }

                        Repeater {
                            model: root.session.members

                            RowLayout {
                                id: memberRow

                                required property string userId
                                required property var person
                                required property bool me

                                readonly property string unknown: L10n.french ? "Membre inconnu" : "Unknown member"

                                objectName: "team-member-" + memberRow.userId
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                spacing: 0

                                FluentAvatar {
                                    name: memberRow.person ? PersonDisplay.personDisplayName(L10n.current, memberRow.person)
                                                           : memberRow.unknown
                                    size: 24
                                }
                                FluentText {
                                    objectName: "name"
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 10
                                    text: (memberRow.person ? PersonDisplay.personDisplayName(L10n.current, memberRow.person)
                                                            : memberRow.unknown)
                                        + (memberRow.me ? " (" + (L10n.french ? "Vous" : "You") + ")" : "")
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Item {
                                    visible: dialog.canRemove
                                    Layout.leftMargin: 8
                                    implicitWidth: removeButton.implicitWidth
                                    implicitHeight: removeButton.implicitHeight

                                    FluentButton {
                                        id: removeButton

                                        objectName: "remove"
                                        anchors.fill: parent
                                        icon: 0xE947
                                        label: L10n.french ? "Retirer de l'équipe" : "Remove from team"
                                        appearance: FluentButtonAppearance.Secondary
                                        tooltip: memberRow.me ? (L10n.french ? "Pour vous retirer vous-même, employez « Quitter l'équipe »."
                                                                             : "To remove yourself, use \"Leave team\".") : ""
                                        pressAction: !memberRow.me && root.session.busy === ""
                                            ? () => root.session.remove(memberRow.userId) : null
                                    }

                                    // A disabled button takes no hover, so its own tooltip never
                                    // shows: the member's own button is told about from here.
                                    HoverHandler {
                                        id: ownRemoveHover

                                        enabled: memberRow.me
                                    }

                                    FluentToolTip {
                                        objectName: "remove-why"
                                        text: removeButton.tooltip
                                        visible: memberRow.me && ownRemoveHover.hovered
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    FluentLoader {
        id: deleteHost

        active: false
        component: ConfirmDeleteDialog {
            objectName: "team-delete-confirm"
            title: L10n.french ? "Supprimer définitivement cette équipe ?" : "Delete this team permanently?"
            onFinished: result => {
                if (result === true && root.session !== null)
                    root.session.deleteTeam();
            }
        }
    }
}
