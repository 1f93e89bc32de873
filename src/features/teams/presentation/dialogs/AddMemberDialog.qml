pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// Picks people from the directory for one team; the team's members and the member are never
// suggested. Add closes with the people picked, who are then added; Cancel adds nobody.
Item {
    id: root

    property TeamsDialogActions actions: null
    property AddMemberSession session: null

    readonly property FluentDialogRoute route: routeHost.object as FluentDialogRoute

    function openFor(teamId) {
        if (root.session !== null)
            root.session.discard();
        root.session = root.actions.addMember(root, teamId);
        routeHost.active = true;
        root.route.open();
    }

    objectName: "add-member"

    FluentLoader {
        id: routeHost

        active: false
        component: FluentDialogRoute {
            objectName: "add-member-route"
            onFinished: result => {
                root.session.close();
                if (result === true)
                    root.session.submit();
            }
            dialog: Component {
                FluentDialog {
                    objectName: "add-member-dialog"
                    title: L10n.french ? "Ajouter un membre" : "Add member"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "add-member-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        },
                        FluentButton {
                            objectName: "add-member-add"
                            label: L10n.french ? "Ajouter" : "Add"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: root.session.picked.length > 0 ? () => FluentRoute.close(true) : null
                        }
                    ]

                    FluentPeoplePicker {
                        objectName: "add-member-picker"
                        width: parent ? parent.width : 0
                        label: root.session.teamName
                        hint: L10n.french ? "Saisissez un nom" : "Enter a name"
                        autofocus: true
                        selected: root.session.picked
                        labelOf: person => PersonDisplay.personDisplayName(L10n.current, person)
                        avatarDelegate: FluentPersonAvatar {
                            required property var modelData

                            person: PersonDisplay.personForDisplay(L10n.current, modelData)
                            size: 20
                            showPresence: false
                        }
                        suggestionsFor: query => root.session.suggestions
                        onQueryChanged: root.session.search(query)
                        changeAction: people => root.session.picked = people
                    }
                }
            }
        }
    }
}
