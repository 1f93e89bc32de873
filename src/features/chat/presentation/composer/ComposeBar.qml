pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The composer at the foot of a conversation: the reply being written, the pending
// attachments, the notice of the last paste, the text field with its actions and the send
// button. It sends nothing itself: `submitAction` receives a ComposerSubmission, then the field,
// the attachments, the mentions, the paste notice and the reply are cleared.
Item {
    id: root

    // Set-up chosen by the host. Callbacks left null hide what they drive.
    property bool connected: false
    property bool sendOnEnter: true
    property int priority: 0
    property var priorityAction: null
    property var mentionCandidates: []
    // Where the messages carry only text (a channel's side chat), files and mentions are not
    // offered: they would be dropped.
    property bool offersFiles: true
    property bool offersMentions: true
    property string conversationId: ""
    property var submitAction: null
    property var changeAction: null
    // Send later: the host schedules the text and answers through `actions.scheduled`.
    property var sendLaterAction: null
    property var openPollsAction: null
    // The thread host's `QuotedMessage` (shown while valid), or null.
    property var replyQuote: null
    property var cancelReplyAction: null
    property ChatScreenActions actions: null
    property ComposerHost host: null
    property CustomEmojiLookup emojiLookup: null
    property var page: null
    property real leftInset: 20
    property real topInset: 4
    property real rightInset: 20
    property real bottomInset: 12

    property alias text: editor.text
    readonly property ComposerModel model: composerModel
    readonly property Item editorItem: editor
    readonly property bool replyShown: root.replyQuote !== null && root.replyQuote !== undefined && root.replyQuote.valid

    // Replaces the field's text, caret at the end.
    function setText(value) {
        editor.text = value;
        editor.cursorPosition = editor.length;
    }

    function focusEditor() {
        editor.forceActiveFocus();
    }

    function applyEdit(edit) {
        if (edit.text === undefined)
            return;
        editor.text = edit.text;
        editor.cursorPosition = edit.cursor;
        editor.forceActiveFocus();
    }

    // Moves the keyboard to the next (or previous) stop around the field.
    function leaveField(forward) {
        const next = editor.nextItemInFocusChain(forward);
        if (next !== null && next !== editor)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function hasCaret() {
        return editor.activeFocus || editor.cursorPosition > 0 || editor.selectionStart !== editor.selectionEnd;
    }

    function wrap(marker) {
        root.applyEdit(composerModel.wrap(editor.text, editor.selectionStart, editor.selectionEnd, marker));
    }

    function insert(value) {
        root.applyEdit(composerModel.insert(editor.text, editor.selectionStart, editor.selectionEnd, value));
    }

    function paste() {
        const edit = composerModel.paste(editor.text, editor.selectionStart, editor.selectionEnd);
        root.applyEdit(edit);
    }

    function send() {
        if (!composerModel.canSend || root.submitAction === null)
            return;
        const submission = composerModel.submission();
        root.submitAction.call(null, submission);
        editor.clear();
        composerModel.clearAfterSend();
        if (root.cancelReplyAction !== null)
            root.cancelReplyAction.call(null);
        editor.forceActiveFocus();
    }

    function sendLater() {
        const text = editor.text.trim();
        if (text === "" || root.sendLaterAction === null)
            return;
        root.sendLaterAction.call(null, text);
    }

    function pickMention(person) {
        root.insert("@" + person.name + " ");
        composerModel.addMention(person);
    }

    function handleKey(event, pressed) {
        const control = (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)) !== 0;
        if (control && (event.key === Qt.Key_V || event.key === Qt.Key_B || event.key === Qt.Key_I)) {
            event.accepted = true;
            if (pressed && !event.isAutoRepeat) {
                if (event.key === Qt.Key_V)
                    root.paste();
                else
                    root.wrap(event.key === Qt.Key_B ? "**" : "*");
            }
            return;
        }
        // The field is one stop of the keyboard's walk, not a place for tab characters.
        if (!control && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
            event.accepted = true;
            if (pressed)
                root.leaveField(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier));
            return;
        }
        if (event.key === Qt.Key_Escape && root.replyShown && root.cancelReplyAction !== null) {
            event.accepted = true;
            if (pressed)
                root.cancelReplyAction.call(null);
            return;
        }
        if (!root.sendOnEnter || (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter))
            return;
        if (event.modifiers & Qt.ShiftModifier)
            return;
        event.accepted = true;
        if (pressed && !event.isAutoRepeat)
            root.send();
    }

    objectName: "chat-composer"
    implicitHeight: frame.implicitHeight + root.topInset + root.bottomInset
    Layout.fillWidth: true

    ComposerModel {
        id: composerModel

        text: editor.text
    }

    // "Send later" keeps the text until the service takes it; a refusal keeps it and says so.
    Connections {
        target: root.actions

        function onScheduled(accepted, text) {
            if (accepted) {
                if (editor.text.trim() === text)
                    editor.clear();
                root.page.toast(L10n.french ? "Message programmé pour dans 1 heure."
                                            : "Message scheduled for 1 hour from now.", 4000);
            } else {
                if (editor.text.trim() === "")
                    root.setText(text);
                root.page.toast(L10n.french ? "Impossible de programmer ce message."
                                            : "Could not schedule this message.", 4000);
            }
        }
    }

    Rectangle {
        id: frame

        x: root.leftInset
        y: root.topInset
        width: root.width - root.leftInset - root.rightInset
        implicitHeight: Math.max(48, column.implicitHeight + 12)
        radius: 8
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: editor.activeFocus ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.stroke1

        ColumnLayout {
            id: column

            x: 6
            y: 6
            width: frame.width - 12
            spacing: 6

            ReplyQuoteCard {
                objectName: "composer-reply"
                visible: root.replyShown
                Layout.fillWidth: true
                quote: visible ? root.replyQuote : null
                maxLines: 2

                FluentIconButton {
                    objectName: "composer-cancel-reply"
                    icon: 0xF367
                    size: 12
                    tooltip: L10n.french ? "Annuler la réponse" : "Cancel reply"
                    pressAction: root.cancelReplyAction !== null ? () => {
                        root.cancelReplyAction.call(null);
                        root.focusEditor();
                    } : null
                }
            }

            Flow {
                objectName: "composer-attachments"
                visible: composerModel.attachments.length > 0
                Layout.fillWidth: true
                spacing: 6

                Repeater {
                    model: composerModel.attachments

                    ComposerAttachmentChip {
                        required property var modelData
                        required property int index

                        attachment: modelData
                        removeAction: () => composerModel.removeAttachment(index)
                    }
                }
            }

            RowLayout {
                objectName: "composer-paste-notice"
                visible: composerModel.pasteKind >= 0 && noticeText.text !== ""
                Layout.fillWidth: true
                spacing: 6

                FluentIcon {
                    glyph: 0xF4A2
                    size: 16
                    color: FluentTheme.colors.foreground2
                }

                FluentText {
                    id: noticeText

                    objectName: "composer-paste-notice-text"
                    Layout.fillWidth: true
                    text: composerModel.pasteNotice(L10n.french, composerModel.pasteKind)
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            // On a narrow composer the field takes the whole line and its actions go under it, so
            // the hint and what is typed stay readable.
            GridLayout {
                id: inputRow

                readonly property bool narrow: column.width - actionRow.implicitWidth - 4
                    < hintMetrics.advanceWidth + editor.leftPadding + editor.rightPadding

                objectName: "composer-input-row"
                Layout.fillWidth: true
                columns: inputRow.narrow ? 1 : 2
                columnSpacing: 4
                rowSpacing: 2

                TextMetrics {
                    id: hintMetrics

                    font: editor.font
                    text: editor.placeholderText
                }

                Basic.ScrollView {
                    id: scroller

                    objectName: "chat-composer-scroller"
                    readonly property real lineHeight: Math.max(1, editor.contentHeight / Math.max(1, editor.lineCount))

                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(editor.implicitHeight, lineHeight * 6 + editor.topPadding + editor.bottomPadding)
                    Layout.alignment: Qt.AlignVCenter
                    // The kit's bars show only while the text overflows, so a screen reader does not
                    // meet two empty scroll bars beside a one-line field.
                    Basic.ScrollBar.vertical: FluentScrollBar {
                        objectName: "chat-composer-vertical-bar"
                    }
                    Basic.ScrollBar.horizontal: FluentScrollBar {
                        objectName: "chat-composer-horizontal-bar"
                    }

                    Basic.TextArea {
                        id: editor

                        objectName: "chat-composer-editor"
                        placeholderText: L10n.french ? "Taper un message" : "Type a message"
                        placeholderTextColor: FluentTheme.colors.foreground3
                        Accessible.name: editor.placeholderText
                        color: FluentTheme.colors.foreground1
                        selectionColor: FluentTheme.colors.brandBackground
                        selectedTextColor: "#FFFFFFFF"
                        font: FluentTypography.body1.font
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        persistentSelection: true
                        inputMethodHints: Qt.ImhMultiLine
                        background: null
                        onTextChanged: {
                            if (root.changeAction !== null)
                                root.changeAction.call(null, editor.text);
                        }
                        Keys.onPressed: event => root.handleKey(event, true)
                        Keys.onReleased: event => root.handleKey(event, false)
                    }
                }

                RowLayout {
                    id: actionRow

                    objectName: "composer-actions"
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    spacing: 4

                    FluentText {
                        objectName: "composer-counter"
                        visible: composerModel.counterShown
                        text: composerModel.trimmedLength + " / " + composerModel.limit
                            + (L10n.french ? " caractères" : " characters")
                        textStyle: FluentTypography.caption1
                        color: composerModel.overLimit ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground2
                    }

                    FluentIconButton {
                        id: formatButton

                        objectName: "composer-format"
                        icon: 0xF7D9
                        tooltip: L10n.french ? "Mise en forme" : "Format"
                        pressAction: () => formatMenu.openFor(formatButton)
                    }

                    FluentIconButton {
                        id: priorityButton

                        objectName: "composer-priority"
                        visible: root.connected && root.priorityAction !== null
                        icon: root.priority === 2 ? 0xF11E : root.priority === 1 ? 0xF4A6 : 0xF49F
                        filled: root.priority !== 0
                        color: root.priority === 2 ? FluentTheme.colors.dangerForeground : null
                        tooltip: L10n.french ? "Priorité du message" : "Message priority"
                        pressAction: () => priorityMenu.openFor(priorityButton)
                    }

                    FluentIconButton {
                        id: emojiButton

                        objectName: "composer-emoji"
                        icon: 0xF3E0
                        tooltip: L10n.french ? "Émoji" : "Emoji"
                        pressAction: () => root.emojiLookup !== null && root.emojiLookup.available
                            ? customEmojiMenu.openFor(emojiButton) : emojiGrid.openFor(emojiButton)
                    }

                    FluentIconButton {
                        objectName: "composer-attach"
                        visible: root.offersFiles
                        icon: 0xF1A9
                        tooltip: L10n.french ? "Joindre" : "Attach"
                        pressAction: () => {
                            attachHost.active = true;
                            attachHost.dialog.show();
                        }
                    }

                    FluentIconButton {
                        id: extensionsButton

                        objectName: "composer-extensions"
                        visible: !root.connected
                        icon: 0xF133
                        tooltip: L10n.french ? "Extensions de message" : "Message extensions"
                        pressAction: () => extensionsGallery.openFor(extensionsButton)
                    }

                    FluentIconButton {
                        id: moreButton

                        objectName: "composer-more"
                        icon: 0xE824
                        tooltip: L10n.french ? "Autres actions" : "More actions"
                        pressAction: () => moreMenu.openFor(moreButton)
                    }

                    FluentIconButton {
                        objectName: "chat-composer-send"
                        // The filled face numbers its glyphs apart.
                        icon: composerModel.canSend ? 0xF6A2 : 0xF699
                        filled: composerModel.canSend
                        color: composerModel.canSend ? FluentTheme.colors.brandForeground1 : null
                        tooltip: L10n.french ? "Envoyer" : "Send"
                        pressAction: composerModel.canSend ? () => root.send() : null
                    }
                }
            }
        }
    }

    FluentMenuHost {
        id: formatMenu

        component: FluentMenu {
            objectName: "composer-format-menu"
            minWidth: 200

            FluentMenuItem {
                objectName: "format-bold"
                label: L10n.french ? "Gras" : "Bold"
                shortcut: "Ctrl+B"
                pressAction: () => root.wrap("**")
            }
            FluentMenuItem {
                objectName: "format-italic"
                label: L10n.french ? "Italique" : "Italic"
                shortcut: "Ctrl+I"
                pressAction: () => root.wrap("*")
            }
            FluentMenuItem {
                objectName: "format-strike"
                label: L10n.french ? "Barré" : "Strikethrough"
                pressAction: () => root.wrap("~~")
            }
            FluentMenuItem {
                objectName: "format-code"
                label: "Code"
                pressAction: () => root.wrap("`")
            }
        }
    }

    FluentMenuHost {
        id: priorityMenu

        component: FluentMenu {
            objectName: "composer-priority-menu"

            Repeater {
                model: ["Standard", "Important", "Urgent"]

                FluentMenuItem {
                    required property string modelData
                    required property int index

                    objectName: "priority-" + index
                    label: modelData
                    checked: root.priority === index
                    pressAction: () => {
                        root.priorityAction.call(null, index);
                        root.focusEditor();
                    }
                }
            }
        }
    }

    FluentMenuHost {
        id: emojiGrid

        component: EmojiGridMenu {
            pickAction: emoji => root.insert(emoji)
        }
    }

    FluentMenuHost {
        id: stickerGrid

        component: EmojiGridMenu {
            objectName: "composer-sticker-grid"
            emojis: ["🎉", "👏", "🔥", "🚀", "🎯", "💡", "🌟", "🤝"]
            glyphSize: 28
            pickAction: emoji => root.insert(emoji)
        }
    }

    FluentMenuHost {
        id: customEmojiMenu

        component: CustomEmojiMenu {
            lookup: root.emojiLookup
            standardAction: () => emojiGrid.openFor(emojiButton)
            pickAction: code => root.insert(":" + code + ": ")
            manageAction: () => {
                emojiManagerHost.active = true;
                emojiManagerHost.dialog.show();
            }
        }
    }

    // The dialogs are made the first time they open, then kept.
    FluentLoader {
        id: emojiManagerHost

        readonly property CustomEmojiManager dialog: emojiManagerHost.object as CustomEmojiManager

        active: false
        component: CustomEmojiManager {
            lookup: root.emojiLookup
            host: root.host
        }
    }

    FluentMenuHost {
        id: gifGrid

        component: GifGridMenu {
            names: composerModel.gifNames()
            pickAction: name => {
                composerModel.addGif(name);
                root.focusEditor();
            }
        }
    }

    FluentMenuHost {
        id: mentionPicker

        component: MentionPicker {
            host: root.host
            candidates: root.mentionCandidates
            conversationId: root.conversationId
            pickAction: person => root.pickMention(person)
            groupAction: token => root.insert("@" + token + " ")
            // Picked or not, the writing goes on in the field.
            onFinished: root.focusEditor()
        }
    }

    FluentLoader {
        id: attachHost

        readonly property AttachDialog dialog: attachHost.object as AttachDialog

        active: false
        component: AttachDialog {
            host: root.host
            onFinished: result => {
                if (result !== undefined && result !== null)
                    composerModel.addAttachmentRow(result);
                root.focusEditor();
            }
        }
    }

    FluentMenuHost {
        id: extensionsGallery

        component: MessageExtensionsGallery {
            connected: root.connected
        }
    }

    FluentMenuHost {
        id: moreMenu

        component: FluentMenu {
            objectName: "composer-more-menu"
            alignRight: true
            minWidth: 220

            FluentMenuItem {
                objectName: "composer-more-gif"
                visible: !root.connected && root.offersFiles
                label: "GIF"
                pressAction: () => gifGrid.openFor(moreButton)
            }
            FluentMenuItem {
                objectName: "composer-more-sticker"
                label: L10n.french ? "Autocollant" : "Sticker"
                pressAction: () => stickerGrid.openFor(moreButton)
            }
            FluentMenuItem {
                objectName: "composer-more-mention"
                visible: root.offersMentions
                label: L10n.french ? "Mentionner" : "Mention"
                pressAction: () => mentionPicker.openFor(moreButton)
            }
            FluentMenuItem {
                objectName: "composer-more-polls"
                visible: root.connected && root.openPollsAction !== null
                label: L10n.french ? "Sondages" : "Polls"
                pressAction: root.openPollsAction
            }
            FluentMenuItem {
                objectName: "chat-composer-send-later"
                visible: root.connected && root.sendLaterAction !== null && composerModel.canSend
                label: L10n.french ? "Envoyer plus tard" : "Send later"
                pressAction: () => root.sendLater()
            }
        }
    }
}
