pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// Collects a new channel: its team, name, description, type, share box and layout. It closes
// with the form, and the channel is then added to the team; Cancel and the close button add
// nothing. An incomplete form only keeps Create disabled.
Item {
    id: root

    property TeamsDialogActions actions: null
    property CreateChannelForm form: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    function openFor(teamId) {
        if (root.form !== null)
            root.form.discard();
        root.form = root.actions.createChannelForm(root, teamId);
        routeHost.active = true;
        root.route.open();
    }

    objectName: "create-channel"

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "create-channel-route"
            onFinished: result => {
                if (result === true)
                    root.actions.createChannel(root.form);
            }
            dialog: Component {
                FluentDialog {
                    objectName: "create-channel-dialog"
                    title: L10n.french ? "Créer un canal" : "Create a channel"
                    preferredWidth: 640
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "create-channel-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        },
                        FluentButton {
                            objectName: "create-channel-create"
                            label: L10n.french ? "Créer" : "Create"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: root.form.canCreate ? () => FluentRoute.close(true) : null
                        }
                    ]

                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 0

                        InfoFieldHeader {
                            text: L10n.french ? "Ajouter le canal à une équipe" : "Add channel to a team"
                            required: true
                            info: L10n.french
                                ? "Le canal appartiendra à cette équipe : ses membres, ses droits et sa facturation sont ceux de l'équipe choisie."
                                : "The channel will belong to this team: its members, permissions and billing are the team's."
                        }

                        FluentPressable {
                            id: teamSelector

                            objectName: "create-channel-team"
                            Layout.fillWidth: true
                            // Its width comes from the dialog alone, never from the name it shows.
                            Layout.preferredWidth: 0
                            Layout.topMargin: 4
                            implicitHeight: 46
                            enabled: root.form.teams.length > 0
                            borderRadius: 6
                            borderWidth: 1
                            borderColor: FluentTheme.colors.stroke1
                            restBackground: FluentTheme.colors.background1
                            leftPadding: 12
                            rightPadding: 12
                            semanticLabel: root.form.teamId !== "" ? root.form.teamName
                                : (L10n.french ? "Sélectionner une équipe" : "Select a team")
                            tapAction: () => teamMenu.openFor(teamSelector)
                            contentItem: Item {
                                FluentAvatar {
                                    visible: root.form.teamId !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: root.form.teamName
                                    size: 24
                                }
                                FluentText {
                                    anchors.left: parent.left
                                    anchors.leftMargin: root.form.teamId !== "" ? 34 : 0
                                    anchors.right: parent.right
                                    anchors.rightMargin: 20
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: teamSelector.semanticLabel
                                    textStyle: FluentTypography.body1
                                    color: root.form.teamId !== "" ? FluentTheme.colors.foreground1
                                                                  : FluentTheme.colors.foreground4
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                FluentIcon {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: 0xF2A1
                                    size: 12
                                }
                            }
                        }

                        InfoFieldHeader {
                            Layout.topMargin: 16
                            text: L10n.french ? "Nom du canal" : "Channel name"
                            required: true
                        }

                        FluentTextInput {
                            objectName: "create-channel-name"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            autofocus: true
                            accessibleLabel: L10n.french ? "Nom du canal" : "Channel name"
                            hint: L10n.french ? "Les lettres, chiffres et espaces sont autorisés."
                                              : "Letters, numbers and spaces are allowed."
                            text: root.form.name
                            changeAction: value => root.form.name = value
                            submitAction: () => root.form.canCreate ? FluentRoute.close(true) : undefined
                        }

                        InfoFieldHeader {
                            Layout.topMargin: 16
                            text: "Description"
                        }

                        FluentTextInput {
                            objectName: "create-channel-description"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            accessibleLabel: "Description"
                            maxLines: 3
                            hint: L10n.french ? "Aidez les utilisateurs à trouver le bon canal en indiquant une description."
                                              : "Help people find the right channel by adding a description."
                            text: root.form.description
                            changeAction: value => root.form.description = value
                        }

                        InfoFieldHeader {
                            Layout.topMargin: 16
                            text: L10n.french ? "Choisir un type de canal" : "Choose a channel type"
                            required: true
                            info: L10n.french
                                ? "Le type fixe qui peut ouvrir le canal. Il ne pourra plus être modifié après la création."
                                : "The type decides who can open the channel. It cannot be changed after creation."
                        }

                        FluentPressable {
                            id: typeField

                            objectName: "create-channel-type"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 0
                            Layout.topMargin: 4
                            borderRadius: 6
                            borderWidth: 1
                            borderColor: FluentTheme.colors.stroke1
                            restBackground: FluentTheme.colors.background1
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 9
                            bottomPadding: 9
                            semanticLabel: L10n.french ? "Choisir un type de canal" : "Choose a channel type"
                            tapAction: () => typeMenu.openFor(typeField)
                            contentItem: Item {
                                implicitHeight: children[0].implicitHeight

                                FluentText {
                                    objectName: "create-channel-type-label"
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.rightMargin: 20
                                    text: root.actions.channelPrivacyLabel(L10n.french, root.form.privacy)
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 3
                                }
                                FluentIcon {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: 0xF2A1
                                    size: 12
                                }
                            }
                        }

                        RowLayout {
                            visible: root.form.privacy === 2
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            spacing: 0

                            // Box and text are one labelled control: a click on either toggles it.
                            FluentCheckbox {
                                objectName: "create-channel-share"
                                value: root.form.share
                                label: L10n.french ? "Partager ce canal avec tous les membres de l'équipe"
                                                   : "Share this channel with everyone on the team"
                                changeAction: value => root.form.share = value
                            }
                            InfoIcon {
                                text: L10n.french
                                    ? "Chaque membre de l'équipe reçoit l'accès au canal partagé sans invitation individuelle."
                                    : "Every team member gets access to the shared channel without an individual invitation."
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                        }

                        FluentText {
                            Layout.fillWidth: true
                            Layout.topMargin: 20
                            text: L10n.french ? "Disposition" : "Layout"
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.foreground1
                        }
                        FluentText {
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            text: L10n.french ? "Les propriétaires de canaux peuvent modifier cela à tout moment"
                                              : "Channel owners can change this at any time"
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground2
                            wrapMode: Text.Wrap
                        }

                        LayoutChoice {
                            objectName: "create-channel-layouts"
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            layout: root.form.layout
                            changeAction: layout => root.form.layout = layout
                        }
                    }
                }
            }
        }
    }

    FluentMenuHost {
        id: teamMenu

        component: FluentMenu {
            objectName: "create-channel-team-menu"
            minWidth: 320

            Repeater {
                model: root.form !== null ? root.form.teams : []

                FluentMenuItem {
                    required property var modelData

                    objectName: "create-channel-team-" + modelData.id
                    label: modelData.name
                    checked: root.form.teamId === modelData.id
                    pressAction: () => root.form.teamId = modelData.id
                }
            }
        }
    }

    FluentMenuHost {
        id: typeMenu

        component: FluentMenu {
            objectName: "create-channel-type-menu"
            minWidth: 320

            Repeater {
                model: [{value: 0, key: "standard"}, {value: 1, key: "private"}, {value: 2, key: "shared"}]

                FluentMenuItem {
                    required property var modelData

                    objectName: "create-channel-type-" + modelData.key
                    // The whole description of each type is read before choosing it.
                    wraps: true
                    label: root.actions.channelPrivacyLabel(L10n.french, modelData.value)
                    checked: root.form !== null && root.form.privacy === modelData.value
                    pressAction: () => root.form.privacy = modelData.value
                }
            }
        }
    }
}
