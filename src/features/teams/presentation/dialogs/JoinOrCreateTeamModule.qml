pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// Creates a team or joins the channels the service lists as open to the member: a choice step
// (create tile, hint, channels to join, each joined on its own) and a create step (the name).
// Creating closes the module with the name; the team is then created.
Item {
    id: root

    property TeamsDialogActions actions: null
    property JoinOrCreateSession session: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    function open() {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions.joinOrCreate(root);
        root.session.load();
        routeHost.active = true;
        root.route.open();
    }

    objectName: "join-or-create"

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "join-or-create-route"
            onFinished: result => {
                root.session.close();
                if (typeof result === "string" && result !== "")
                    root.actions.createTeam(result);
            }
            dialog: Component {
                FluentTaskModule {
                    objectName: "join-or-create-module"
                    title: L10n.french ? "Rejoindre ou créer une équipe" : "Join or create a team"
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    maxHeight: 520
                    icon: FluentIcon {
                        glyph: 0xF5B8
                        size: 24
                        color: FluentTheme.colors.brandForeground1
                    }
                    actions: [
                        FluentButton {
                            objectName: "join-or-create-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => root.session.step === 0 ? FluentRoute.close(undefined) : root.session.goTo(0)
                        },
                        FluentButton {
                            objectName: "join-or-create-create"
                            visible: root.session.step === 1
                            label: L10n.french ? "Créer" : "Create"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: root.session.nameGiven ? () => FluentRoute.close(root.session.submittedName()) : null
                        }
                    ]

                    Basic.ScrollView {
                        objectName: "join-or-create-choice"
                        visible: root.session.step === 0
                        anchors.fill: parent
                        contentWidth: availableWidth

                        ColumnLayout {
                            width: parent.width
                            spacing: 0

                            FluentPressable {
                                id: createTile

                                objectName: "join-or-create-tile"
                                Layout.fillWidth: true
                                Layout.margins: 24
                                Layout.bottomMargin: 0
                                borderRadius: 14
                                borderWidth: 1
                                borderColor: FluentTheme.colors.stroke1
                                restBackground: FluentTheme.colors.background1
                                padding: 16
                                semanticLabel: L10n.french ? "Créer une équipe" : "Create a team"
                                tapAction: () => root.session.goTo(1)
                                contentItem: ColumnLayout {
                                    spacing: 0

                                    FluentIcon {
                                        glyph: 0xE911
                                        size: 24
                                        color: FluentTheme.colors.brandForeground1
                                    }
                                    FluentText {
                                        Layout.topMargin: 12
                                        Layout.fillWidth: true
                                        text: createTile.semanticLabel
                                        textStyle: FluentTypography.subtitle2
                                        color: FluentTheme.colors.foreground1
                                    }
                                    FluentText {
                                        Layout.topMargin: 4
                                        Layout.fillWidth: true
                                        text: L10n.french ? "Réunissez des personnes autour d'un projet ou d'un service."
                                                          : "Bring people together around a project or a department."
                                        textStyle: FluentTypography.body1
                                        color: FluentTheme.colors.foreground2
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }

                            FluentText {
                                Layout.fillWidth: true
                                Layout.leftMargin: 24
                                Layout.rightMargin: 24
                                Layout.topMargin: 24
                                text: L10n.french ? "Pour rejoindre une équipe existante, demandez à l'un de ses propriétaires de vous y ajouter."
                                                  : "To join an existing team, ask one of its owners to add you."
                                textStyle: FluentTypography.body1
                                color: FluentTheme.colors.foreground2
                                wrapMode: Text.Wrap
                            }

                            FluentText {
                                objectName: "join-or-create-channels-heading"
                                visible: root.session.channels.count > 0
                                Layout.fillWidth: true
                                Layout.leftMargin: 24
                                Layout.topMargin: 24
                                Layout.bottomMargin: 8
                                text: L10n.french ? "Canaux à rejoindre" : "Channels to join"
                                textStyle: FluentTypography.body1Strong
                                color: FluentTheme.colors.foreground1
                            }

                            Repeater {
                                model: root.session.channels

                                RowLayout {
                                    id: channelRow

                                    required property string channelId
                                    required property string name
                                    required property bool joining

                                    objectName: "join-channel-" + channelRow.channelId
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 24
                                    Layout.rightMargin: 24
                                    Layout.topMargin: 4
                                    Layout.bottomMargin: 4
                                    spacing: 12

                                    FluentAvatar {
                                        name: channelRow.name
                                        size: 32
                                        square: true
                                    }
                                    FluentText {
                                        Layout.fillWidth: true
                                        text: channelRow.name
                                        textStyle: FluentTypography.body1
                                        color: FluentTheme.colors.foreground1
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    FluentButton {
                                        objectName: "join"
                                        label: L10n.french ? "Rejoindre" : "Join"
                                        appearance: FluentButtonAppearance.Secondary
                                        pressAction: channelRow.joining ? null : () => root.session.join(channelRow.channelId)
                                    }
                                }
                            }

                            Item {
                                Layout.preferredHeight: 24
                            }
                        }
                    }

                    FluentTextInput {
                        id: nameField

                        objectName: "join-or-create-name"
                        visible: root.session.step === 1
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 24
                        label: L10n.french ? "Créer une équipe" : "Create a team"
                        required: true
                        hint: L10n.french ? "Nom du groupe" : "Group name"
                        onVisibleChanged: if (visible) nameField.focusEditor()
                        changeAction: value => root.session.nameText = value
                        submitAction: () => root.session.nameGiven ? FluentRoute.close(root.session.submittedName()) : undefined

                        // A change of step clears the name.
                        Binding {
                            target: nameField
                            property: "text"
                            value: root.session.nameText
                        }
                    }
                }
            }
        }
    }
}
