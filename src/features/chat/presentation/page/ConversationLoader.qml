import QtQuick
import Vesk.Chat

// The chat page's open conversation: the view at `view` (the canvas beside the rail, or the
// phone's conversation page), made when it is first shown with the page's state holder and
// actions, its conversation following the selection. Loaded by address rather than named in the
// page, so a start on the conversation list alone never compiles the conversation, its composer,
// its menus and dialogs, nor loads the controls style the composer uses.
Loader {
    id: root

    property url view
    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    property var conversation: null

    Component.onCompleted: root.setSource(root.view, {
        page: root.page,
        cubit: root.cubit,
        actions: root.actions,
        conversation: root.conversation
    })

    Binding {
        target: root.item
        property: "conversation"
        value: root.conversation
        when: root.item !== null
    }
}
