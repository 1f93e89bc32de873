pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// What can be done to one message of the list, bound to the page's chat state holder: the
// reactions, reply, edit, delete, pin, reminders, read receipts, save and forward, with the
// pop-ups that offer them (more menu, quick reactions, actions sheet) and their dialogs.
Item {
    id: root

    property ChatCubit cubit: null
    property ChatThreadHost host: null
    property bool phone: false
    // Opens the forward dialog for a message id; null leaves "Forward" out.
    property var forwardAction: null
    // Opens the thread panel of a message id; null leaves "Reply in thread" out.
    property var replyInThreadAction: null
    // Gives the composer the keyboard once an action has prepared it (a reply, an edit done).
    property var composerAction: null

    // Reminders and read receipts need the service.
    readonly property bool connected: root.cubit !== null && root.cubit.remindersDisponibles
    readonly property var quickReactions: reactionMenu.quickReactions
    readonly property var reminders: root.cubit !== null ? root.cubit.state.reminders : []
    // The message the open menu or sheet is about.
    property var current: null
    // The message being edited, and what the read-by dialog shows.
    property var editing: null
    property int readByBody: ChatThreadHost.Panne
    property var readByReaders: []
    // The attachment viewer and the reactions dialog (they need the service's repository).
    readonly property ChatMediaDialogs media: mediaDialogs

    function react(messageId, emoji) {
        root.cubit.addReaction(messageId, emoji);
    }
    function reply(messageId) {
        root.host.startReply(messageId);
        root.focusComposer();
    }
    function focusComposer() {
        if (root.composerAction !== null)
            root.composerAction.call(null);
    }
    function copy(text) {
        clipboard.copyText(text);
    }
    function edit(message) {
        root.editing = message;
        editHost.active = true;
        editHost.route.open();
    }
    function remove(messageId) {
        root.cubit.deleteMessage(messageId);
    }
    function togglePin(messageId) {
        root.cubit.togglePinnedMessage(messageId);
    }
    function toggleSave(messageId) {
        root.cubit.toggleSavedMessage(messageId);
    }
    function remind(messageId, seconds) {
        root.host.remind(messageId, seconds);
    }
    function readBy(messageId) {
        root.host.requestReadBy(messageId);
    }
    function openMore(anchor, message) {
        root.current = message;
        moreMenu.openFor(anchor);
    }
    function openReactionPicker(anchor, messageId) {
        reactionMenu.openFor(anchor, messageId);
    }
    // `fromKeyboard`: opened with a key, its first control shows where the keyboard is.
    function openSheet(message, fromKeyboard) {
        root.current = message;
        sheetHost.active = true;
        if (fromKeyboard === true)
            sheetHost.sheet.openFromKeyboard();
        else
            sheetHost.sheet.open();
    }

    ChatScreenActions {
        id: clipboard
    }

    ChatMediaDialogs {
        id: mediaDialogs

        cubit: root.cubit
    }

    Connections {
        target: root.host

        function onReadByReady(messageId, body, readers) {
            root.readByBody = body;
            root.readByReaders = readers;
            readByHost.active = true;
            readByHost.route.open();
        }
    }

    FluentMenuHost {
        id: moreMenu

        component: FluentMenu {
            objectName: "message-more-menu"
            minWidth: 200
            alignRight: true

            MessageMenuEntries {
                actions: root
                message: root.current
            }
        }
    }

    QuickReactionMenu {
        id: reactionMenu

        reactAction: (messageId, emoji) => root.react(messageId, emoji)
    }

    // The sheet and the dialogs are made the first time they open, then kept.
    FluentLoader {
        id: sheetHost

        readonly property FluentBottomSheetRoute sheet: sheetHost.object as FluentBottomSheetRoute

        active: false
        component: FluentBottomSheetRoute {
            id: sheet

            objectName: "message-actions-sheet-route"
            title: L10n.french ? "Actions du message" : "Message actions"
            sheet: Component {
                ColumnLayout {
                    objectName: "message-actions-sheet"
                    spacing: 0

                    Row {
                        spacing: 8
                        Layout.leftMargin: 8

                        Repeater {
                            model: root.quickReactions

                            QuickReactionButton {
                                required property string modelData

                                emoji: modelData
                                pressAction: () => {
                                    const id = root.current.id;
                                    sheet.close();
                                    root.react(id, modelData);
                                }
                            }
                        }
                    }

                    FluentMenuDivider {}

                    FluentMenuItem {
                        objectName: "message-menu-reply"
                        icon: 0xF177
                        label: L10n.french ? "Répondre" : "Reply"
                        pressAction: () => root.reply(root.current.id)
                    }

                    MessageMenuEntries {
                        actions: root
                        message: root.current
                    }

                    Item {
                        implicitHeight: 8
                    }
                }
            }
        }
    }

    FluentLoader {
        id: editHost

        readonly property FluentDialogRoute route: editHost.object as FluentDialogRoute

        active: false
        component: FluentDialogRoute {
            objectName: "edit-message-route"
            onFinished: result => {
                if (typeof result === "string" && root.editing !== null)
                    root.cubit.editMessage(root.editing.id, result);
                root.focusComposer();
            }
            dialog: Component {
                FluentDialog {
                    objectName: "edit-message-dialog"
                    title: L10n.french ? "Modifier" : "Edit"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "edit-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(undefined)
                        },
                        FluentButton {
                            objectName: "edit-save"
                            label: L10n.french ? "Enregistrer" : "Save"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(editInput.text)
                        }
                    ]

                    FluentTextInput {
                        id: editInput

                        objectName: "edit-input"
                        width: parent ? parent.width : 0
                        text: root.editing !== null ? root.editing.text : ""
                        hint: L10n.french ? "Taper un message" : "Type a message"
                        minLines: 2
                        maxLines: 4
                        autofocus: true
                        submitAction: text => FluentRoute.close(text)
                    }
                }
            }
        }
    }

    FluentLoader {
        id: readByHost

        readonly property FluentDialogRoute route: readByHost.object as FluentDialogRoute

        active: false
        component: FluentDialogRoute {
            objectName: "read-by-route"
            dialog: Component {
                ReadByDialog {
                    body: root.readByBody
                    readers: root.readByReaders
                }
            }
        }
    }
}
