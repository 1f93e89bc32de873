import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// Threads in the canvas over the real container and the stand-in's sample chat, signed in as
// Ada: opening a thread from its chip and from "Reply in thread", replying (once per reply,
// with the same key across retries of one reply), renaming, the notification level, the
// recent threads of a conversation and the followed threads of every conversation.
TestCase {
    id: testCase

    name: "Threads"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property string densityQuestion: "Compact for power users, comfortable by default?"
    readonly property string replyPath: "/api/v1/channels/:c/messages/:m/thread/messages"

    Component {
        id: pageComponent

        ChatPage {}
    }

    function init() {
        ChatScreensRig.reset();
    }

    function openConversation(id, width) {
        const page = createTemporaryObject(pageComponent, testCase, {width: width || 1280, height: testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.cubit.state.status !== ChatEnums.Loading, 5000);
        ChatScreensRig.go("/chat/" + id);
        tryVerify(() => page.hasSelection && page.cubit.state.selectedId === id, 5000);
        const list = findChild(page, "chat-message-list");
        tryVerify(() => list !== null && list.count > 0, 5000);
        ChatScreensRig.renderFrame(page);
        return page;
    }

    // The bubble of the newest message with this text, scrolled into view.
    function bubbleWithText(page, text) {
        const list = findChild(page, "chat-message-list");
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            if (item !== null && item.model && item.model.text === text) {
                ChatScreensRig.renderFrame(list);
                return findChild(item, "message-" + item.messageId);
            }
        }
        return null;
    }

    function openMore(page, bubble) {
        mouseMove(bubble, bubble.width / 2, 10);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        mouseClick(findChild(findChild(bubble, "message-hover-actions"), "hover-more"));
        const menu = findChild(findChild(page, "chat-message-list"), "message-more-menu");
        tryVerify(() => menu.opened);
        return menu;
    }

    // The thread panel of `rootId`, once its replies are loaded.
    function threadPanel(page, rootId) {
        let panel = null;
        tryVerify(() => (panel = findChild(page, "thread-panel-" + rootId)) !== null, 5000);
        tryVerify(() => !panel.threadState.loading, 5000);
        ChatScreensRig.renderFrame(panel);
        return panel;
    }

    function panelTitle(panel) {
        return findChild(panel, "thread-panel-title").text;
    }

    function typeReply(panel, text) {
        const field = findChild(panel, "thread-reply-field");
        mouseClick(field);
        tryVerify(() => field.editing);
        for (const character of text)
            keyClick(character);
        compare(panel.threadState.replyText, text);
    }

    function openThreadFromChip(page, text) {
        const bubble = testCase.bubbleWithText(page, text);
        const chip = findChild(bubble, "thread-chip-" + bubble.messageId);
        verify(chip !== null && chip.visible, "thread chip");
        mouseClick(chip);
        return testCase.threadPanel(page, bubble.messageId);
    }

    // What the member types while a reply is on its way stays in the field once it is sent.
    function test_typing_while_a_reply_is_on_its_way() {
        const page = testCase.openConversation("c-design-review");
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        ChatScreensRig.slowSends(300);
        testCase.typeReply(panel, "First");
        keyClick(Qt.Key_Return);
        verify(panel.threadState.sending);
        for (const character of " and second")
            keyClick(character);
        tryCompare(panel.threadState, "sending", false, 5000);
        ChatScreensRig.slowSends(0);
        compare(ChatScreensRig.lastRequest("POST", "/thread/messages").body.body, "First");
        compare(panel.threadState.replyText, "and second");
        compare(findChild(panel, "thread-reply-field").text, "and second");
    }

    function test_chip_opens_the_thread_and_enter_twice_replies_once() {
        const page = testCase.openConversation("c-design-review");
        const rootId = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        const bubble = testCase.bubbleWithText(page, testCase.densityQuestion);
        const chip = findChild(bubble, "thread-chip-" + rootId);
        compare(chip.tooltip, "4 replies");
        // Messages without replies have no chip.
        const plain = testCase.bubbleWithText(page, "Agreed, maybe drop the weight to medium?");
        compare(findChild(plain, "thread-chip-" + plain.messageId), null);

        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        const sidePanels = findChild(page, "chat-side-panels");
        // Titled by the thread's name, which opening the thread does not carry.
        tryCompare(findChild(panel, "thread-panel-title"), "text", "Density decision", 5000);
        verify(findChild(panel, "thread-root-" + rootId) !== null);
        compare(panel.threadState.repliesCount, 4);
        compare(findChild(panel, "thread-replies-count").text, "4 replies");
        verify(findChild(panel, "thread-reply-" + ChatScreensRig.messageWithText("c-design-review", "Sounds good")) !== null);
        verify(findChild(page, "chat-header-threads").selected);

        // Blanks send nothing.
        testCase.typeReply(panel, "   ");
        keyClick(Qt.Key_Return);
        verify(!panel.threadState.sending);
        panel.threadState.replyText = "";

        const firstKey = panel.threadState.replyKey;
        verify(/^fil-\d+-\d+$/.test(firstKey), firstKey);
        testCase.typeReply(panel, "Comfortable it is");
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return);
        tryCompare(panel.threadState, "sending", false, 5000);
        compare(ChatScreensRig.threadReplies("c-design-review", rootId).length, 5);
        compare(ChatScreensRig.threadReplies("c-design-review", rootId)[4], "Comfortable it is");
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("POST", "/messages/" + rootId + "/thread/messages"), 1);
        compare(ChatScreensRig.lastRequest("POST", "/thread/messages").body.body, "Comfortable it is");
        compare(panel.threadState.replyText, "");
        compare(findChild(panel, "thread-reply-field").text, "");
        verify(panel.threadState.replyKey !== firstKey);
        compare(panel.threadState.repliesCount, 5);
        compare(findChild(panel, "thread-replies-count").text, "5 replies");
        // The conversation is read again: the root's chip counts the new reply.
        tryCompare(findChild(testCase.bubbleWithText(page, testCase.densityQuestion), "thread-chip-" + rootId),
            "tooltip", "5 replies", 5000);

        mouseClick(findChild(panel, "thread-panel-close"));
        tryVerify(() => findChild(page, "thread-panel-" + rootId) === null);
        verify(!findChild(page, "chat-header-threads").selected);
        tryCompare(sidePanels, "width", 0);
    }

    function test_screenshots_data() {
        return [{tag: "light", dark: false}, {tag: "dark", dark: true}];
    }

    // The palette is set before the page is made, so no fade is under way.
    function test_screenshots(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation("c-design-review");
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        // The pointer away from the messages: no hover bar in the pictures.
        mouseMove(page, 1, 1);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "thread-panel-" + data.tag);
        mouseClick(findChild(page, "chat-header-threads"));
        tryVerify(() => findChild(page, "thread-panel-" + panel.threadState.rootId) === null);
        mouseClick(findChild(page, "chat-header-threads"));
        let recent = null;
        tryVerify(() => (recent = findChild(page, "recent-threads-panel")) !== null);
        tryVerify(() => recent.listState.threads.rowCount() > 0, 5000);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "recent-threads-" + data.tag);
    }

    function test_refused_reply_keeps_its_text_and_key() {
        const page = testCase.openConversation("c-design-review");
        const rootId = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        const key = panel.threadState.replyKey;
        ChatScreensRig.refuseNext("POST", testCase.replyPath, 500);
        testCase.typeReply(panel, "Shipping Friday");
        keyClick(Qt.Key_Return);
        const error = findChild(panel, "thread-error");
        tryVerify(() => error.visible, 5000);
        compare(error.text, "Your reply couldn't be sent. Try again.");
        compare(panel.threadState.replyText, "Shipping Friday");
        compare(findChild(panel, "thread-reply-field").text, "Shipping Friday");
        compare(panel.threadState.replyKey, key);
        compare(ChatScreensRig.threadReplies("c-design-review", rootId).length, 4);

        // Send again: the same key, one reply stored, the error gone.
        mouseClick(findChild(panel, "thread-reply-send"));
        tryCompare(panel.threadState, "replyText", "", 5000);
        verify(!error.visible);
        compare(ChatScreensRig.threadReplies("c-design-review", rootId).length, 5);
        verify(panel.threadState.replyKey !== key);
    }

    function test_reply_in_thread_from_the_menu() {
        const page = testCase.openConversation("c-design-review");
        const text = "Shipping the comfortable density this sprint then.";
        const bubble = testCase.bubbleWithText(page, text);
        const id = bubble.messageId;
        compare(findChild(bubble, "thread-chip-" + id), null);
        const menu = testCase.openMore(page, bubble);
        const entry = findChild(menu.contentItem, "message-menu-reply-in-thread");
        verify(entry !== null && entry.visible);
        compare(entry.label, "Reply in thread");
        mouseClick(entry);
        tryVerify(() => !menu.visible);
        // A message without replies roots a thread of its own.
        const panel = testCase.threadPanel(page, id);
        compare(panel.threadState.repliesCount, 0);
        verify(findChild(panel, "thread-no-replies").visible);
        compare(findChild(panel, "thread-replies-count").text, "No replies");

        testCase.typeReply(panel, "Noted");
        keyClick(Qt.Key_Enter);
        tryCompare(panel.threadState, "repliesCount", 1, 5000);
        compare(findChild(panel, "thread-replies-count").text, "1 reply");
        compare(ChatScreensRig.threadReplies("c-design-review", id), ["Noted"]);
        tryVerify(() => {
            const chip = findChild(testCase.bubbleWithText(page, text), "thread-chip-" + id);
            return chip !== null && chip.tooltip === "1 reply";
        }, 5000);
    }

    function test_phone_offers_no_thread_features() {
        const page = testCase.openConversation("c-design-review", 600);
        const bubble = testCase.bubbleWithText(page, testCase.densityQuestion);
        compare(findChild(bubble, "thread-chip-" + bubble.messageId), null);
        compare(findChild(page, "chat-header-threads"), null);
    }

    function test_rename_data() {
        return [
            {tag: "a name, trimmed", typed: "  Launch plan  ", sent: "Launch plan", answer: null, title: "Launch plan"},
            {tag: "blank", typed: "   ", sent: null, answer: null, title: "Density decision"},
            {tag: "the service answers a blank name", typed: "Launch", sent: "Launch", answer: "  ", title: "Thread"},
            {tag: "refused", typed: "Launch", sent: null, answer: "refuse", title: "Density decision"},
        ];
    }

    function test_rename(data) {
        const page = testCase.openConversation("c-design-review");
        const rootId = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        tryCompare(findChild(panel, "thread-panel-title"), "text", "Density decision", 5000);
        if (data.answer === "refuse") {
            ChatScreensRig.refuseNext("PUT", "/api/v1/channels/:c/threads/:m", 500);
        } else if (data.answer !== null) {
            ChatScreensRig.answerNext("PUT", "/api/v1/channels/:c/threads/:m", {rootId: rootId,
                channelId: "c-design-review", name: data.answer, numReplies: 4, notificationLevel: 0}, 0);
        }
        mouseClick(findChild(panel, "thread-rename"));
        const route = findChild(panel, "thread-rename-dialog");
        tryVerify(() => route.opened);
        const field = findChild(route.contentItem, "thread-rename-field");
        compare(field.text, "Density decision");
        tryVerify(() => field.editing);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        for (const character of data.typed)
            keyClick(character);
        ChatScreensRig.saveWindowScreenshot(page, "thread-rename-dialog");
        keyClick(Qt.Key_Return);
        tryVerify(() => !route.visible);
        // The request leaves through the client's own connection: wait for the service to see it,
        // or, when none is due, for the client to have nothing in flight.
        if (data.sent === null && data.answer !== "refuse") {
            tryVerify(() => ChatScreensRig.nothingInFlight());
            verify(ChatScreensRig.roundTrip());
            compare(ChatScreensRig.requestsTo("PUT", "/threads/" + rootId), 0);
        } else {
            tryVerify(() => ChatScreensRig.requestsTo("PUT", "/threads/" + rootId) > 0, 5000);
            if (data.sent !== null)
                compare(ChatScreensRig.lastRequest("PUT", "/threads/" + rootId).body.name, data.sent);
        }
        tryCompare(findChild(panel, "thread-panel-title"), "text", data.title, 5000);
        const error = findChild(panel, "thread-error");
        if (data.answer === "refuse") {
            tryVerify(() => error.visible, 5000);
            compare(error.text, "The thread change couldn't be saved.");
        } else {
            verify(!error.visible);
        }
    }

    function test_rename_dialog_offers_the_current_name() {
        const page = testCase.openConversation("c-design-review");
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        panel.threadState.rename("Density decision");
        tryCompare(findChild(panel, "thread-panel-title"), "text", "Density decision", 5000);
        mouseClick(findChild(panel, "thread-rename"));
        const route = findChild(panel, "thread-rename-dialog");
        tryVerify(() => route.opened);
        compare(findChild(route.contentItem, "thread-rename-field").text, "Density decision");
        // Cancel answers nothing.
        mouseClick(findChild(route.contentItem, "thread-rename-cancel"));
        tryVerify(() => !route.visible);
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("PUT", "/threads/" + panel.threadState.rootId), 1);
    }

    function test_notification_level_menu() {
        const page = testCase.openConversation("c-design-review");
        const rootId = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        const panel = testCase.openThreadFromChip(page, testCase.densityQuestion);
        const menu = findChild(panel, "thread-notify-menu");
        const marked = () => ["defaultLevel", "all", "mentions", "none"].filter(key => {
            const entry = findChild(menu.contentItem, "thread-notify-" + key);
            return findChild(entry, "checkMark").visible;
        });
        const choose = key => {
            mouseClick(findChild(panel, "thread-notify"));
            tryVerify(() => menu.opened);
            mouseClick(findChild(menu.contentItem, "thread-notify-" + key));
            tryVerify(() => !menu.visible);
        };

        mouseClick(findChild(panel, "thread-notify"));
        tryVerify(() => menu.opened);
        compare(marked(), ["defaultLevel"]);
        compare(findChild(findChild(menu.contentItem, "thread-notify-mentions"), "menuItemLabel").text, "Mentions only");
        ChatScreensRig.saveWindowScreenshot(page, "thread-notify-menu");
        menu.close();
        tryVerify(() => !menu.visible);

        choose("mentions");
        tryCompare(panel.threadState, "level", 2, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/threads/" + rootId + "/notify").body.level, 2);
        mouseClick(findChild(panel, "thread-notify"));
        tryVerify(() => menu.opened);
        compare(marked(), ["mentions"]);
        menu.close();
        tryVerify(() => !menu.visible);

        // A refused change keeps the level and says so.
        ChatScreensRig.refuseNext("POST", "/api/v1/channels/:c/threads/:m/notify", 500);
        choose("none");
        const error = findChild(panel, "thread-error");
        tryVerify(() => error.visible, 5000);
        compare(error.text, "The thread change couldn't be saved.");
        compare(panel.threadState.level, 2);
        compare(ChatScreensRig.requestsTo("POST", "/threads/" + rootId + "/notify"), 2);
    }

    function test_recent_threads_panel() {
        const page = testCase.openConversation("c-design-review");
        const rootId = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        // The service also lists a thread whose root is not among the loaded messages.
        ChatScreensRig.answerNext("GET", "/api/v1/channels/:c/threads/recent", [
            {rootId: rootId, channelId: "c-design-review", name: "Density decision", numReplies: 4, notificationLevel: 0},
            {rootId: "m-older", channelId: "c-design-review", name: null, numReplies: 2, notificationLevel: 3},
        ], 200);
        const threadsButton = findChild(page, "chat-header-threads");
        mouseClick(threadsButton);
        let recent = null;
        tryVerify(() => (recent = findChild(page, "recent-threads-panel")) !== null);
        verify(threadsButton.selected);
        tryVerify(() => findChild(recent, "thread-row-m-older") !== null, 5000);
        const named = findChild(recent, "thread-row-" + rootId);
        compare(findChild(named, "thread-row-title").text, "Density decision");
        compare(findChild(named, "thread-row-count").text, "4 replies");
        verify(!findChild(named, "thread-row-muted").visible);
        const older = findChild(recent, "thread-row-m-older");
        compare(findChild(older, "thread-row-title").text, "Thread");
        compare(findChild(older, "thread-row-count").text, "2 replies");
        verify(findChild(older, "thread-row-muted").visible);

        // The root is not loaded: nothing opens.
        mouseClick(older);
        verify(ChatScreensRig.roundTrip());
        compare(findChild(page, "thread-panel-m-older"), null);
        verify(findChild(page, "recent-threads-panel") !== null);

        // Search closes the thread panels; Threads closes search.
        mouseClick(findChild(page, "chat-header-search"));
        tryVerify(() => findChild(page, "recent-threads-panel") === null);
        verify(findChild(page, "conversation-search-panel") !== null);
        verify(!threadsButton.selected);
        mouseClick(threadsButton);
        tryVerify(() => findChild(page, "conversation-search-panel") === null);
        tryVerify(() => (recent = findChild(page, "recent-threads-panel")) !== null);
        tryVerify(() => findChild(recent, "thread-row-" + rootId) !== null, 5000);

        // A loaded root opens in the thread panel, which replaces the list.
        mouseClick(findChild(recent, "thread-row-" + rootId));
        testCase.threadPanel(page, rootId);
        compare(findChild(page, "recent-threads-panel"), null);
        verify(threadsButton.selected);
        // Threads again closes everything.
        mouseClick(threadsButton);
        tryVerify(() => findChild(page, "thread-panel-" + rootId) === null);
        verify(!threadsButton.selected);
    }

    function test_recent_threads_failure_and_retry() {
        const page = testCase.openConversation("c-release-train");
        ChatScreensRig.refuseNext("GET", "/api/v1/channels/:c/threads/recent", 500);
        mouseClick(findChild(page, "chat-header-threads"));
        let recent = null;
        tryVerify(() => (recent = findChild(page, "recent-threads-panel")) !== null);
        const failed = findChild(recent, "thread-list-failed");
        tryVerify(() => failed.visible, 5000);
        compare(findChild(failed, "emptyTitle").text, "Couldn't load threads.");
        mouseClick(findChild(recent, "thread-list-retry"));
        const rootId = ChatScreensRig.messageWithText("c-release-train",
            "Blocking bug: attachments over 25 MB fail to upload on Windows.");
        tryVerify(() => findChild(recent, "thread-row-" + rootId) !== null, 5000);
        verify(!failed.visible);
        compare(findChild(findChild(recent, "thread-row-" + rootId), "thread-row-title").text,
            "Blocking bug: attachments over 25 MB fail to upload on Windows.");
    }

    function test_followed_thread_opens_its_conversation() {
        const page = testCase.openConversation("c-design-review");
        mouseClick(findChild(page, "chat-header-threads"));
        let recent = null;
        tryVerify(() => (recent = findChild(page, "recent-threads-panel")) !== null);
        mouseClick(findChild(recent, "threads-followed"));
        const route = findChild(recent, "followed-threads");
        tryVerify(() => route.opened);
        const releaseRoot = ChatScreensRig.messageWithText("c-release-train",
            "Blocking bug: attachments over 25 MB fail to upload on Windows.");
        const designRoot = ChatScreensRig.messageWithText("c-design-review", testCase.densityQuestion);
        let row = null;
        tryVerify(() => (row = findChild(route.contentItem, "thread-row-" + releaseRoot)) !== null, 5000);
        // Without root messages, only names title the rows.
        compare(findChild(row, "thread-row-title").text, "Thread");
        compare(findChild(row, "thread-row-count").text, "3 replies");
        compare(findChild(findChild(route.contentItem, "thread-row-" + designRoot), "thread-row-title").text,
            "Density decision");
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveWindowScreenshot(page, "followed-threads");
        mouseClick(row);
        tryVerify(() => !route.visible);
        tryCompare(ChatScreensRig, "location", "/chat/c-release-train", 5000);
        tryVerify(() => page.cubit.state.selectedId === "c-release-train", 5000);
    }
}
