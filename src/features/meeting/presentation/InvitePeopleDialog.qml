pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Invite someone" of the demonstration meeting: people picked among `candidates` by name.
// `accepted(people)` hands on the people chosen; cancelling or closing hands on nothing.
//
//     InvitePeopleDialog { id: invite; onAccepted: people => cubit.addParticipants(people) }
//     invite.openFor(candidates)
FluentDialogRoute {
    id: root

    property var candidates: []

    signal accepted(var people)

    function openFor(candidates) {
        root.candidates = candidates;
        root.open();
    }

    objectName: "meeting-invite-people"
    onFinished: result => {
        if (result !== undefined && result !== null && result.length > 0)
            root.accepted(result);
    }
    dialog: Component {
        FluentDialog {
            objectName: "meeting-invite-people-card"
            preferredWidth: 480
            title: L10n.french ? "Inviter quelqu'un" : "Invite someone"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "meeting-invite-people-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "meeting-invite-people-add"
                    label: L10n.french ? "Ajouter" : "Add"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: session.selected.length > 0 ? () => FluentRoute.close(session.selected) : null
                }
            ]

            InvitePeopleSession {
                id: session

                candidates: root.candidates
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentText {
                    objectName: "meeting-invite-people-alone"
                    visible: root.candidates.length === 0
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    text: L10n.french ? "Vous êtes seul pour l'instant" : "You are alone for now"
                }

                FluentPeoplePicker {
                    objectName: "meeting-invite-people-picker"
                    visible: root.candidates.length > 0
                    Layout.fillWidth: true
                    label: "Participants"
                    hint: L10n.french ? "Inviter des personnes" : "Invite people"
                    selected: session.selected
                    labelOf: person => PersonDisplay.personDisplayName(L10n.current, person)
                    avatarDelegate: FluentPersonAvatar {
                        required property var modelData

                        person: modelData
                        size: 20
                        showPresence: false
                    }
                    suggestionsFor: query => session.suggestionsFor(query)
                    changeAction: people => session.selected = people
                }
            }
        }
    }
}
