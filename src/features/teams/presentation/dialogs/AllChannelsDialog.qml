pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// Every channel of one team with a "Show" box that hides or shows it in the rail; it follows
// the holder's state while open.
Item {
    id: root

    property TeamsDialogActions actions: null
    property AllChannelsSession session: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    function openFor(teamId) {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions.allChannels(root, teamId);
        routeHost.active = true;
        root.route.open();
    }

    objectName: "all-channels"

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "all-channels-route"
            dialog: Component {
                FluentDialog {
                    objectName: "all-channels-dialog"
                    title: L10n.french ? "Tous les canaux" : "All channels"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "all-channels-done"
                            label: L10n.french ? "Terminé" : "Done"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    ]

                    ColumnLayout {
                        width: parent ? parent.width : 0
                        spacing: 0

                        Repeater {
                            model: root.session.channels

                            RowLayout {
                                id: channelRow

                                required property string channelId
                                required property string name
                                required property bool shown

                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                Layout.bottomMargin: 6
                                spacing: 8

                                FluentText {
                                    Layout.fillWidth: true
                                    text: channelRow.name
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }

                                FluentCheckbox {
                                    objectName: "channel-visible-" + channelRow.channelId
                                    label: L10n.french ? "Afficher" : "Show"
                                    value: channelRow.shown
                                    changeAction: () => root.session.toggle(channelRow.channelId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
