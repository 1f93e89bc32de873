import QtQuick
import QtTest
import Vesk.App
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The whole chat as a new member uses it, in the application's own shell over the real
// container and the stand-in: sign in on the sign-in page, go to Chat, open a conversation,
// send, react, and see a colleague's message arrive live.
TestCase {
    id: testCase

    name: "ChatJourney"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: shellComponent

        // As the main window lays out its shell.
        AppShell {
            width: testCase.width
            height: testCase.height
            location: AppScope.router !== null ? AppScope.router.path : ""
            pageSource: AppScope.router !== null ? PageDirectory.url(AppScope.router.page) : ""
            framed: AppScope.router !== null && AppScope.router.inShell
            phone: false
        }
    }

    function init() {
        ChatScreensRig.reset();
    }

    // Replaces what the field holds by `text`, typed key by key as a person would.
    function typeInto(field, text) {
        const editor = findChild(field, "editor");
        verify(editor !== null);
        editor.forceActiveFocus();
        editor.selectAll();
        if (editor.text !== "")
            keyClick(Qt.Key_Backspace);
        testCase.typeText(text);
        compare(editor.text, text);
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    function visibleChild(parent, name) {
        const item = findChild(parent, name);
        return item !== null && item.visible ? item : null;
    }

    // The list entry whose message reads `text`, scrolled into view; null when none.
    function entryWithText(list, text) {
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            if (item !== null && item.model && item.model.text === text)
                return item;
        }
        return null;
    }

    // The rows whose entry draws the "New messages" divider above it.
    function dividerRows(list) {
        const rows = [];
        for (let row = 0; row < list.count; ++row) {
            const item = list.itemAtIndex(row);
            if (item !== null && item.newMessagesBefore)
                rows.push(row);
        }
        return rows;
    }

    function signIn(shell) {
        tryVerify(() => testCase.visibleChild(shell, "login-email") !== null, 5000);
        testCase.typeInto(findChild(shell, "login-email"), "ada@quenorvesk.test");
        testCase.typeInto(findChild(shell, "login-password"), "sample-password");
        const submit = findChild(shell, "login-submit");
        verify(submit.enabled);
        mouseClick(submit);
        tryVerify(() => testCase.visibleChild(shell, "headerNav-chat") !== null, 10000);
    }

    function test_a_new_member_uses_the_chat() {
        ChatScreensRig.signOut();
        tryCompare(ChatScreensRig, "location", "/login", 5000);
        const shell = createTemporaryObject(shellComponent, testCase);
        verify(shell !== null);
        testCase.signIn(shell);

        // Chat, then the conversation with Bo from the rail.
        mouseClick(findChild(shell, "headerNav-chat"));
        tryVerify(() => ChatScreensRig.location.startsWith("/chat"), 5000);
        tryVerify(() => testCase.visibleChild(shell, "conversation-dm-ada-bo") !== null, 5000);
        mouseClick(findChild(shell, "conversation-dm-ada-bo"));
        tryCompare(ChatScreensRig, "location", "/chat/dm-ada-bo", 5000);
        const list = findChild(shell, "chat-message-list");
        tryVerify(() => list !== null && list.count > 0, 5000);

        // Send from the composer with Enter; the service stores it and the list shows it sent.
        const editor = findChild(shell, "chat-composer-editor");
        tryVerify(() => editor.activeFocus || (editor.forceActiveFocus(), editor.activeFocus));
        testCase.typeText("Morning! Picking up the rollout today.");
        keyClick(Qt.Key_Return);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/messages") === 1, 5000);
        tryVerify(() => {
            const entry = testCase.entryWithText(list, "Morning! Picking up the rollout today.");
            return entry !== null && entry.model.delivery === 1;
        }, 5000);

        // React to Bo's last message from its hover bar.
        const entry = testCase.entryWithText(list, "That explains the full reloads.");
        verify(entry !== null);
        const bubble = findChild(entry, "message-" + entry.messageId);
        mouseMove(bubble, bubble.width / 2, 10);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        mouseClick(findChild(findChild(bubble, "message-hover-actions"), "quick-reaction-👍"));
        tryVerify(() => findChild(bubble, "reaction-👍") !== null, 5000);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/reactions") === 1, 5000);

        // Bo answers: the message arrives live, without a reload.
        const loads = ChatScreensRig.requestsTo("GET", "/channels/dm-ada-bo/messages");
        ChatScreensRig.postAs("u-bo", "dm-ada-bo", "Great, ping me when the canary is green.");
        tryVerify(() => testCase.entryWithText(list, "Great, ping me when the canary is green.") !== null, 5000);
        compare(ChatScreensRig.requestsTo("GET", "/channels/dm-ada-bo/messages"), loads);
        // One "New messages" divider, before Bo's message, whatever moved in the list meanwhile.
        tryVerify(() => testCase.dividerRows(list).length === 1 && testCase.dividerRows(list)[0] === 0, 5000);
        // The conversation still shows Bo's face, not mine, once its members are known.
        const tile = findChild(shell, "conversation-dm-ada-bo");
        compare(findChild(tile, "conversation-avatar").participants[0].id, "u-bo");
        ChatScreensRig.saveWindowScreenshot(shell, "chat-journey-1280-light");
    }
}
