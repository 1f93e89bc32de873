import QtQuick
import QtTest
import Vesk.App
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The whole chat as a new member uses it, in the application's own shell over the real
// container and the stand-in: sign in on the sign-in page, go to Chat, open a conversation,
// send, react, see a colleague's message arrive live, reply in a thread, pin, forward and search.
TestCase {
    id: testCase

    name: "ChatJourney"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    // The shell at a given width, phone layout below 640 pixels, for the screenshots of review.
    Component {
        id: sizedShellComponent

        AppShell {
            height: testCase.height
            location: AppScope.router !== null ? AppScope.router.path : ""
            pageSource: AppScope.router !== null ? PageDirectory.url(AppScope.router.page) : ""
            framed: AppScope.router !== null && AppScope.router.inShell
            phone: width < 640
        }
    }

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

    // The item named `name` under `parent`, also among items a repeater or loader made (they
    // hang in the visual tree only).
    function locate(parent, name) {
        const found = findChild(parent, name);
        return found !== null ? found : testCase.findVisual(parent, name);
    }

    function findVisual(item, name) {
        if (item === null || item === undefined)
            return null;
        if (item.objectName === name)
            return item;
        const kids = item.children !== undefined ? item.children : [];
        for (let i = 0; i < kids.length; ++i) {
            const found = testCase.findVisual(kids[i], name);
            if (found !== null)
                return found;
        }
        return null;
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

    // Opens the more menu of the entry's message from its hover bar and chooses `name`.
    function chooseFromMenu(list, entry, name) {
        const bubble = findChild(entry, "message-" + entry.messageId);
        mouseMove(bubble, bubble.width / 2, 10);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        mouseClick(findChild(findChild(bubble, "message-hover-actions"), "hover-more"));
        const menu = findChild(list, "message-more-menu");
        tryVerify(() => menu.opened);
        const choice = findChild(menu.contentItem, name);
        verify(choice !== null && choice.visible, name);
        mouseClick(choice);
        tryVerify(() => !menu.visible);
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
        // The click gave the composer the keyboard.
        tryVerify(() => editor.activeFocus, 5000);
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
        // One "New messages" divider, before the first message left unread, whatever moved in the
        // list meanwhile.
        list.positionViewAtBeginning();
        tryVerify(() => testCase.dividerRows(list).length === 1, 5000);
        compare(list.itemAtIndex(testCase.dividerRows(list)[0]).messageId, list.thread.dividerBeforeId);
        // The conversation still shows Bo's face, not mine, once its members are known.
        const tile = findChild(shell, "conversation-dm-ada-bo");
        compare(findChild(tile, "conversation-avatar").participants[0].id, "u-bo");
        ChatScreensRig.saveWindowScreenshot(shell, "chat-journey-1280-light");

        // Reply in a thread of Bo's question; Enter twice quickly stores one reply.
        const question = testCase.entryWithText(list, "Also: can you review my PR on the send queue?");
        verify(question !== null);
        const questionId = question.messageId;
        testCase.chooseFromMenu(list, question, "message-menu-reply-in-thread");
        let threadPanel = null;
        tryVerify(() => (threadPanel = testCase.locate(shell, "thread-panel-" + questionId)) !== null && threadPanel.visible, 5000);
        // The reply takes what is typed next.
        const replyField = testCase.locate(threadPanel, "thread-reply-field");
        tryVerify(() => findChild(replyField, "editor").activeFocus, 5000);
        testCase.typeText("Looking at it now.");
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.locate(threadPanel, "thread-no-replies") === null
                  || !testCase.locate(threadPanel, "thread-no-replies").visible, 5000);
        tryCompare(ChatScreensRig, "location", "/chat/dm-ada-bo");
        tryVerify(() => ChatScreensRig.threadReplies("dm-ada-bo", questionId).length === 1, 5000);
        compare(ChatScreensRig.threadReplies("dm-ada-bo", questionId), ["Looking at it now."]);

        // Pin it: the banner above the list shows it.
        testCase.chooseFromMenu(list, testCase.entryWithText(list, "Also: can you review my PR on the send queue?"),
            "message-menu-pin");
        let banner = null;
        tryVerify(() => (banner = testCase.locate(shell, "pinned-messages-banner")) !== null && banner.visible, 5000);

        // Forward my morning message to the release train, and see it reported.
        testCase.chooseFromMenu(list, testCase.entryWithText(list, "Morning! Picking up the rollout today."),
            "message-menu-forward");
        let route = null;
        tryVerify(() => (route = findChild(shell, "forward-dialog")) !== null && route.opened, 5000);
        const picker = findChild(route.contentItem, "forward-picker");
        findChild(picker, "pickerEntry").forceActiveFocus();
        testCase.typeText("train");
        tryVerify(() => findChild(picker, "suggestion-release-train") !== null
                  && findChild(picker, "suggestion-release-train").visible, 5000);
        mouseClick(findChild(picker, "suggestion-release-train"));
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-confirm"));
        const report = findChild(route.contentItem, "forward-report");
        tryVerify(() => report.visible, 10000);
        compare(report.text, "Forwarded to 1 conversation.");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !route.visible, 5000);

        // Search the conversation and go to a result.
        mouseClick(findChild(shell, "chat-header-search"));
        let searchPanel = null;
        tryVerify(() => (searchPanel = testCase.locate(shell, "conversation-search-panel")) !== null
                  && searchPanel.visible, 5000);
        // The field has the keyboard as the panel opens.
        ChatScreensRig.renderFrame(searchPanel);
        testCase.typeText("canary");
        let hits = null;
        tryVerify(() => (hits = testCase.locate(searchPanel, "conversation-search-hits")) !== null && hits.visible
                  && hits.count === 1, 5000);
        tryVerify(() => hits.itemAtIndex(0) !== null, 5000);
        const hit = hits.itemAtIndex(0);
        tryVerify(() => testCase.locate(hit, "search-hit-text") !== null
                  && testCase.locate(hit, "search-hit-text").height > 0, 5000);
        ChatScreensRig.renderFrame(hit);
        ChatScreensRig.saveWindowScreenshot(shell, "chat-journey-1280-light-search");
        mouseClick(hit);
        tryCompare(list.host, "highlightedId", hit.messageId, 5000);
        // The keyboard went with it: the message is the list's current one, for its actions.
        tryVerify(() => list.activeFocus && list.currentItem !== null && list.currentItem.messageId === hit.messageId);

    }

    function test_review_shots_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? "-dark" : "-light"), width: width, dark: dark});
        }
        return rows;
    }

    // Screenshots of what the chat screens show a member at each width in both palettes: the
    // rail with group avatars, the conversation menu, text in other scripts, the thread panel,
    // the search panel and the Files tab's sizes, with the phone's top strip below 640 pixels.
    function test_review_shots(data) {
        ChatScreensRig.setDark(data.dark);
        const phone = data.width < 640;
        const name = what => "review-" + data.tag + "-" + what;
        ChatScreensRig.postAs("u-gus", "c-design-review", "新しいアイコンは来週の月曜日に届きます。");
        ChatScreensRig.postAs("u-dee", "c-design-review", "سنراجع التصميم الجديد يوم الخميس");
        ChatScreensRig.addFiles("c-design-review", "u-gus", "", [
            {name: "設計メモ.pdf", mime: "application/pdf", sizeBytes: 734003},
            {name: "مخطط.png", mime: "image/png", sizeBytes: 2411724}
        ]);
        const shell = createTemporaryObject(sizedShellComponent, testCase, {width: data.width});
        verify(shell !== null);
        tryVerify(() => testCase.visibleChild(shell, "conversation-c-design-review") !== null, 5000);
        ChatScreensRig.renderFrame(shell);
        ChatScreensRig.saveWindowScreenshot(shell, name("rail"));

        const tile = findChild(shell, "conversation-c-design-review");
        mouseClick(tile, tile.width / 2, tile.height / 2, Qt.RightButton);
        let menu = null;
        tryVerify(() => (menu = findChild(shell, "conversation-menu")) !== null && menu.opened, 5000);
        ChatScreensRig.renderFrame(shell);
        ChatScreensRig.saveWindowScreenshot(shell, name("conversation-menu"));
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible, 5000);

        mouseClick(tile);
        tryCompare(ChatScreensRig, "location", "/chat/c-design-review", 5000);
        const list = findChild(shell, "chat-message-list");
        tryVerify(() => list !== null && list.count > 0, 5000);
        tryVerify(() => testCase.entryWithText(list, "سنراجع التصميم الجديد يوم الخميس") !== null, 5000);
        list.positionViewAtBeginning();
        ChatScreensRig.renderFrame(shell);
        ChatScreensRig.saveWindowScreenshot(shell, name("text"));

        if (!phone) {
            const root = testCase.entryWithText(list, "新しいアイコンは来週の月曜日に届きます。");
            const rootId = root.messageId;
            testCase.chooseFromMenu(list, root, "message-menu-reply-in-thread");
            let threadPanel = null;
            tryVerify(() => (threadPanel = testCase.locate(shell, "thread-panel-" + rootId)) !== null
                      && threadPanel.visible, 5000);
            ChatScreensRig.renderFrame(shell);
            ChatScreensRig.saveWindowScreenshot(shell, name("thread"));
        }

        mouseClick(findChild(shell, phone ? "mobile-chat-search" : "chat-header-search"));
        let searchPanel = null;
        tryVerify(() => (searchPanel = testCase.locate(shell, "conversation-search-panel")) !== null
                  && searchPanel.visible, 5000);
        // The field has the keyboard as the panel opens.
        testCase.typeText("pdf");
        let hits = null;
        tryVerify(() => (hits = testCase.locate(searchPanel, "conversation-search-hits")) !== null && hits.visible
                  && hits.count > 0, 5000);
        ChatScreensRig.renderFrame(shell);
        ChatScreensRig.saveWindowScreenshot(shell, name("search"));

        if (!phone) {
            mouseClick(findChild(findChild(shell, "chat-header-tabs"), "tab-1"));
            let sizes = null;
            tryVerify(() => (sizes = testCase.locate(shell, "shared-items-list")) !== null && sizes.visible
                      && sizes.count > 0, 5000);
            ChatScreensRig.renderFrame(shell);
            ChatScreensRig.saveWindowScreenshot(shell, name("files"));
        }
    }
}
