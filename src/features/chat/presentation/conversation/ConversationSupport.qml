pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// What both conversation views (the desktop canvas and the phone view) hold around their
// layout: the composer's host, the custom emojis, the reply being written, and the polls and
// forward dialogs, made the first time they open and then kept.
Item {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property string conversationId: ""
    // The view's composer, whose field the host fills (another conversation, a draft, a command
    // that failed).
    property ComposeBar composer: null
    // The reply being written and going to a message, held by the view's message list.
    property ChatThreadHost threadHost: null

    readonly property ComposerHost composerHost: hostOfComposer
    readonly property CustomEmojiLookup emojis: emojiLookup
    // The message being answered (a `QuotedMessage`), or null before the list has its host.
    readonly property var replyQuote: root.threadHost !== null ? root.threadHost.replyQuote : null

    function cancelReply() {
        if (root.threadHost !== null)
            root.threadHost.cancelReply();
    }

    function openPolls() {
        pollsHost.active = true;
        pollsHost.dialog.show();
    }

    function openForward(messageId) {
        forwardHost.active = true;
        forwardHost.dialog.show(messageId);
    }

    ComposerHost {
        id: hostOfComposer

        cubit: root.cubit
        commandText: root.composer !== null ? root.composer.text : ""
        onCommandFailed: text => {
            root.composer.setText(text);
            root.page.toast(L10n.french ? "La commande n'a pas pu s'exécuter." : "The command couldn't run.", 4000);
        }
        onCommandMessage: message => root.page.toast(message, 4000)
        onCommandRewritten: root.cancelReply()
        onTextReplaced: text => {
            if (root.composer !== null)
                root.composer.setText(text);
        }
    }

    CustomEmojiLookup {
        id: emojiLookup

        cubit: root.cubit
    }

    FluentLoader {
        id: pollsHost

        readonly property PollsDialog dialog: pollsHost.object as PollsDialog

        active: false
        component: PollsDialog {
            cubit: root.cubit
            conversationId: root.conversationId
        }
    }

    FluentLoader {
        id: forwardHost

        readonly property ForwardMessageDialog dialog: forwardHost.object as ForwardMessageDialog

        active: false
        component: ForwardMessageDialog {
            cubit: root.cubit
        }
    }
}
