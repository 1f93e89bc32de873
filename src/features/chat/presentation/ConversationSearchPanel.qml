import QtQuick
import Vesk.Chat
import Vesk.Design

// Finds messages of the open conversation by text, author, attachment and link. The canvas shows
// it beside the message list; the phone view in place of the list.
Rectangle {
    id: root

    property ChatCubit cubit: null
    // The conversation's participants, as the conversation record gives them.
    property var participants: []
    property var closeAction: null
    // Takes the id of the message to go to.
    property var openAction: null

    objectName: "conversation-search-panel"
    implicitWidth: 340
    color: FluentTheme.colors.background2
}
