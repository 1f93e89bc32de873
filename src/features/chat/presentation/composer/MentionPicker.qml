pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Picks a person to mention. With the service and a conversation the service searches its
// members (nothing is listed before the first keystroke); otherwise the participants whose name
// holds the text. An answer counts only while its text is still the one typed. The search field
// keeps the keyboard: Up and Down move over the rows, Enter picks the marked one.
FluentMenu {
    id: root

    property ComposerHost host: null
    property var candidates: []
    property string conversationId: ""
    property var pickAction: null
    property var groupAction: null

    property string query: ""
    property var remoteResults: []
    readonly property bool remote: root.host !== null && root.host.connected && root.conversationId !== ""
    readonly property var localResults: root.remote || root.host === null ? []
        : root.host.localMentions(root.candidates, root.query)
    readonly property bool empty: root.localResults.length === 0 && root.remoteResults.length === 0
    readonly property int rowCount: root.localResults.length + root.remoteResults.length
    // The row Enter picks: local people first, then the service's suggestions.
    property int currentRow: 0

    // Marks the row `step` rows down (negative: up), staying within the list.
    function move(step) {
        root.currentRow = Math.max(0, Math.min(root.rowCount - 1, root.currentRow + step));
    }

    function pickCurrent() {
        if (root.currentRow < 0 || root.currentRow >= root.rowCount)
            return;
        const row = root.currentRow < root.localResults.length ? localRows.itemAt(root.currentRow)
            : remoteRows.itemAt(root.currentRow - root.localResults.length);
        (row as FluentMenuItem).choose();
    }

    function edited(text) {
        root.query = text;
        root.remoteResults = [];
        if (root.remote)
            root.host.searchMentions(root.conversationId, text);
    }

    objectName: "mention-picker"
    onOpened: mentionSearch.focusEditor()
    minWidth: 260
    onAboutToShow: {
        root.query = "";
        root.remoteResults = [];
        // The field's own edits replaced its binding to the query: empty it as well.
        mentionSearch.clear();
    }
    // New results start marked at their first row.
    onLocalResultsChanged: root.currentRow = 0
    onRemoteResultsChanged: root.currentRow = 0

    Connections {
        target: root.host

        function onMentionsFound(query, suggestions) {
            if (root.visible && query === root.query)
                root.remoteResults = suggestions;
        }
    }

    FluentSearchField {
        id: mentionSearch

        objectName: "mention-search"
        Layout.preferredWidth: 240
        width: 240
        hint: L10n.french ? "Rechercher une personne" : "Search for a person"
        text: root.query
        changeAction: text => root.edited(text)
        submitAction: () => root.pickCurrent()
        Keys.onUpPressed: root.move(-1)
        Keys.onDownPressed: root.move(1)
    }

    FluentText {
        objectName: "mention-none"
        visible: root.empty
        Layout.margins: 8
        text: L10n.french ? "Aucune personne trouvée" : "No one found"
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground2
    }

    Repeater {
        id: localRows

        model: root.localResults

        FluentMenuItem {
            id: person

            required property var modelData
            required property int index

            objectName: "mention-person-" + person.modelData.id
            label: person.modelData.name !== "" ? person.modelData.name : (L10n.french ? "Utilisateur inconnu" : "Unknown user")
            selected: person.index === root.currentRow
            pressAction: () => root.pickAction.call(null, person.modelData)
        }
    }

    Repeater {
        id: remoteRows

        model: root.remoteResults

        FluentMenuItem {
            id: suggestion

            required property var modelData
            required property int index

            objectName: "mention-suggestion-" + suggestion.modelData.token
            label: suggestion.modelData.label
            selected: root.localResults.length + suggestion.index === root.currentRow
            pressAction: () => {
                if (suggestion.modelData.isGroup)
                    root.groupAction.call(null, suggestion.modelData.token);
                else
                    root.pickAction.call(null, root.host.suggestionPerson(suggestion.modelData));
            }
        }
    }
}
