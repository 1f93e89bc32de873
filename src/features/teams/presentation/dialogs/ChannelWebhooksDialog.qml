pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// A channel's outgoing webhooks: the list, revocation, creation for a target address, and the
// secret of the one created last, shown once in this dialog and gone with it.
Item {
    id: root

    property TeamsDialogActions actions: null
    property WebhooksSession session: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    signal closed()

    function openFor(channelId) {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions !== null ? root.actions.webhooks(root, channelId) : null;
        if (root.session === null)
            return;
        root.session.reload();
        routeHost.active = true;
        root.route.open();
    }

    objectName: "channel-webhooks"

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "channel-webhooks-route"
            onFinished: {
                // The session stays until the next opening, so the closing dialog still reads
                // it; it drops every answer from now on.
                if (root.session !== null)
                    root.session.close();
                root.closed();
            }
            dialog: Component {
                FluentDialog {
                    objectName: "channel-webhooks-dialog"
                    title: L10n.french ? "Webhooks du canal" : "Channel webhooks"
                    preferredWidth: 520
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "channel-webhooks-create"
                            label: L10n.french ? "Créer" : "Create"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: root.session !== null && !root.session.creating
                                ? () => root.session.create() : null
                        },
                        FluentButton {
                            objectName: "channel-webhooks-close"
                            label: L10n.french ? "Fermer" : "Close"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => root.route.close()
                        }
                    ]

                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 12

                        FluentTextInput {
                            id: urlField

                            objectName: "channel-webhooks-url"
                            Layout.fillWidth: true
                            hint: L10n.french ? "URL de destination" : "Target URL"
                            autofocus: true
                            inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                            changeAction: value => root.session.address = value
                            submitAction: () => root.session.create()

                            // Typing breaks the plain binding; a creation clears the address.
                            Binding {
                                target: urlField
                                property: "text"
                                value: root.session !== null ? root.session.address : ""
                            }
                        }

                        Rectangle {
                            objectName: "channel-webhooks-secret"
                            visible: root.session !== null && root.session.newSecret !== ""
                            Layout.fillWidth: true
                            implicitHeight: secretRow.implicitHeight + 24
                            radius: 6
                            color: FluentTheme.colors.brandBackground2

                            RowLayout {
                                id: secretRow

                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 8

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 4

                                    FluentText {
                                        Layout.fillWidth: true
                                        text: L10n.french ? "Secret — copiez-le maintenant, il ne sera plus affiché."
                                                          : "Secret — copy it now, it will not be shown again."
                                        textStyle: FluentTypography.caption1
                                        color: FluentTheme.colors.foreground2
                                        wrapMode: Text.Wrap
                                    }

                                    TextEdit {
                                        objectName: "channel-webhooks-secret-text"
                                        Layout.fillWidth: true
                                        readOnly: true
                                        selectByMouse: true
                                        activeFocusOnTab: false
                                        text: root.session !== null ? root.session.newSecret : ""
                                        font: FluentTypography.body1Strong.font
                                        color: FluentTheme.colors.foreground1
                                        wrapMode: TextEdit.WrapAnywhere
                                    }
                                }

                                FluentIconButton {
                                    objectName: "channel-webhooks-copy"
                                    icon: 0xF32B
                                    tooltip: L10n.french ? "Copier" : "Copy"
                                    pressAction: () => root.session.copySecret()
                                }
                            }
                        }

                        FluentText {
                            objectName: "channel-webhooks-create-failed"
                            visible: root.session !== null && root.session.createFailed
                            Layout.fillWidth: true
                            text: L10n.french ? "Le webhook n'a pas pu être créé." : "The webhook could not be created."
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.dangerForeground
                            wrapMode: Text.Wrap
                        }

                        FluentSpinner {
                            objectName: "channel-webhooks-loading"
                            visible: root.session !== null && root.session.loading
                            Layout.alignment: Qt.AlignHCenter
                        }

                        FluentText {
                            objectName: "channel-webhooks-state"
                            visible: root.session !== null && !root.session.loading
                                && (root.session.failed || root.session.webhooks.count === 0)
                            Layout.fillWidth: true
                            text: root.session !== null && root.session.failed
                                ? (L10n.french ? "Impossible de charger les webhooks." : "Could not load webhooks.")
                                : (L10n.french ? "Aucun webhook sur ce canal." : "No webhooks on this channel.")
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground2
                            wrapMode: Text.Wrap
                        }

                        Repeater {
                            model: root.session !== null && !root.session.loading && !root.session.failed
                                ? root.session.webhooks : null

                            RowLayout {
                                id: webhookRow

                                required property string webhookId
                                required property string targetUrl
                                required property bool active

                                objectName: "channel-webhook-" + webhookRow.webhookId
                                Layout.fillWidth: true
                                spacing: 8

                                FluentText {
                                    Layout.fillWidth: true
                                    text: webhookRow.targetUrl
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }

                                FluentButton {
                                    objectName: "revoke"
                                    visible: webhookRow.active
                                    label: L10n.french ? "Révoquer" : "Revoke"
                                    appearance: FluentButtonAppearance.Secondary
                                    pressAction: () => root.session.revoke(webhookRow.webhookId)
                                }

                                FluentText {
                                    objectName: "revoked"
                                    visible: !webhookRow.active
                                    text: L10n.french ? "Révoqué" : "Revoked"
                                    textStyle: FluentTypography.caption1
                                    color: FluentTheme.colors.foreground3
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
