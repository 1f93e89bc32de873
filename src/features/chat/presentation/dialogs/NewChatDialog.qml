pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Starts a conversation with people picked from the directory; with two people or more an
// optional group name. "Create" hands the choice to the chat state holder, and the page goes to
// the new conversation.
FluentDialogRoute {
    id: root

    property ChatScreenActions actions: null
    // The signed-in member, never suggested.
    property string myId: ""

    property var people: []
    property string groupName: ""
    property string lastQuery: ""
    property var results: []

    function show() {
        root.people = [];
        root.groupName = "";
        root.lastQuery = "";
        root.results = [];
        root.open();
    }

    // A new text starts a search; its answer, when it is still the current text, becomes the
    // suggestions (an older one is dropped).
    function queryEdited(text) {
        const query = text.trim();
        if (query === root.lastQuery)
            return;
        root.lastQuery = query;
        root.results = [];
        if (query !== "")
            root.actions.searchPeople(query);
    }

    // What is known for `text`, without the signed-in member.
    function suggestionsFor(text, known) {
        if (text.trim() !== root.lastQuery)
            return [];
        return known.filter(person => !person.isMe && person.id !== root.myId);
    }

    function create() {
        if (root.people.length === 0)
            return;
        root.finish({people: root.people, groupName: root.people.length >= 2 ? root.groupName : null});
    }

    objectName: "new-chat-dialog"
    onFinished: result => {
        if (result !== undefined && result !== null && result.people !== undefined)
            root.actions.createConversation(result.people, result.groupName);
    }

    Connections {
        target: root.actions

        function onPeopleFound(query, found) {
            if (root.visible && query === root.lastQuery)
                root.results = found;
        }
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Nouvelle conversation" : "New chat"
            preferredWidth: 600
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "new-chat-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "new-chat-create"
                    label: L10n.french ? "Créer" : "Create"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: root.people.length > 0 ? () => root.create() : null
                }
            ]

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 12

                FluentPeoplePicker {
                    objectName: "new-chat-people"
                    Layout.fillWidth: true
                    label: L10n.french ? "Destinataires" : "To"
                    required: true
                    autofocus: true
                    hint: L10n.french ? "Saisissez un nom" : "Enter a name"
                    selected: root.people
                    labelOf: person => PersonDisplay.personDisplayName(L10n.current, person)
                    avatarDelegate: FluentPersonAvatar {
                        required property var modelData

                        person: PersonDisplay.personForDisplay(L10n.current, modelData)
                        size: 20
                    }
                    suggestionsFor: {
                        const known = root.results;
                        return text => root.suggestionsFor(text, known);
                    }
                    changeAction: chosen => root.people = chosen
                    onQueryChanged: root.queryEdited(query)
                }

                FluentTextInput {
                    objectName: "new-chat-group-name"
                    visible: root.people.length >= 2
                    Layout.fillWidth: true
                    label: L10n.french ? "Nom du groupe" : "Group name"
                    hint: L10n.french ? "Nom du groupe (facultatif)" : "Group name (optional)"
                    text: root.groupName
                    changeAction: text => root.groupName = text
                    submitAction: () => root.create()
                }
            }
        }
    }
}
