pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Add people" of a live meeting: people of the organisation picked through the directory, and
// e-mail addresses typed one per line. It sends nothing: `accepted(choice)` hands the
// addPeopleChoice on ({people, emails}); cancelling or closing hands on nothing.
//
//     AddPeopleDialog { id: addPeople; cubit: page.cubit; onAccepted: choice => people.addPeople(choice.people, choice.emails) }
//     addPeople.openFor(idsNotToOffer)
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null
    // The user ids never offered (the member, everyone present, everyone invited).
    property var excludedIds: []

    signal accepted(var choice)

    function openFor(excludedIds) {
        root.excludedIds = excludedIds;
        root.open();
    }

    objectName: "meeting-add-people"
    onFinished: result => {
        if (result !== undefined && result !== null && !result.isEmpty)
            root.accepted(result);
    }
    dialog: Component {
        FluentDialog {
            id: card

            objectName: "meeting-add-people-card"
            preferredWidth: 480
            title: L10n.french ? "Ajouter des personnes" : "Add people"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-add-people-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "meeting-add-people-add"
                    label: L10n.french ? "Ajouter" : "Add"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: session.canAdd ? () => FluentRoute.close(session.choice) : null
                }
            ]

            AddPeopleSession {
                id: session

                objectName: "meeting-add-people-session"
                cubit: root.cubit
                excludedIds: root.excludedIds
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentPeoplePicker {
                    objectName: "meeting-add-people-picker"
                    Layout.fillWidth: true
                    label: L10n.french ? "Personnes de l'organisation" : "People in your organization"
                    hint: L10n.french ? "Rechercher une personne" : "Search for someone"
                    autofocus: true
                    selected: session.selected
                    labelOf: person => PersonDisplay.personDisplayName(L10n.current, person)
                    avatarDelegate: FluentPersonAvatar {
                        required property var modelData

                        person: PersonDisplay.personForDisplay(L10n.current, modelData)
                        size: 20
                        showPresence: false
                    }
                    suggestionsFor: query => session.suggestions
                    onQueryChanged: session.search(query)
                    changeAction: people => session.selected = people
                }

                FluentTextInput {
                    objectName: "meeting-add-people-emails"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    label: L10n.french ? "Inviter par adresse e-mail" : "Invite by email address"
                    hint: L10n.french ? "prenom.nom@exemple.fr" : "firstname.lastname@example.com"
                    maxLines: 3
                    text: session.emailField
                    changeAction: text => session.emailField = text
                }

                FluentText {
                    objectName: "meeting-add-people-help"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                    text: L10n.french
                          ? "Une adresse par ligne. Les personnes sans compte recevront une invitation par courriel."
                          : "One address per line. People without an account will receive an email invitation."
                }
            }
        }
    }
}
