import QtQuick
import QtTest
import Vesk.Teams
import Vesk.TeamsScreensTest

// A channel's posts and its side chat over the stand-in's sample teams, signed in as Ada: the
// post dialog's text and states, new posts and replies as the service stores them, reactions
// loaded, toggled and refused, the side chat's runs, its jumps to the end, the write block and
// what its composer leaves out, and a long channel built as it scrolls.
TestCase {
    id: testCase

    name: "PostsSideChat"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        TeamsPage {}
    }

    function init() {
        TeamsScreensRig.reset();
    }

    // The page at 1280 pixels (the side chat open) on the channel.
    function openChannel(channelId, count, width) {
        TeamsScreensRig.go("/teams/" + channelId);
        const page = createTemporaryObject(pageComponent, testCase,
            {width: width ?? testCase.width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.hasSelection, 5000);
        tryVerify(() => findChild(page, "channel-posts-list") !== null && findChild(page, "channel-posts-list").count === count,
            5000);
        tryVerify(() => TeamsScreensRig.nothingInFlight(), 5000);
        TeamsScreensRig.renderFrame(page);
        return page;
    }

    function dialog(page) {
        const route = findChild(page, "post-dialog");
        tryVerify(() => route.opened);
        return route;
    }

    function typeText(text) {
        for (const character of text) {
            if (character === "\n")
                keyClick(Qt.Key_Return);
            else
                keyClick(character);
        }
    }

    function card(page, messageId) {
        const list = findChild(page, "channel-posts-list");
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = findChild(list, "post-card-" + messageId);
            if (item !== null)
                return item;
        }
        return null;
    }

    // White space alone keeps the primary button off; the text goes out trimmed, its inner
    // line breaks kept. Cancel and the close button send nothing.
    function test_newPost() {
        const page = testCase.openChannel("tc-product-general", 5);
        const sends = TeamsScreensRig.requestsTo("POST", "/messages");
        mouseClick(findChild(page, "start-post"));
        let route = testCase.dialog(page);
        const send = findChild(route.contentItem, "post-dialog-send");
        compare(send.label, "New post");
        testCase.typeText("   \n  ");
        compare(send.enabled, false);
        keyClick(Qt.Key_Return);
        compare(route.opened, true);
        mouseClick(findChild(route.contentItem, "post-dialog-cancel"));
        tryVerify(() => !route.visible);

        mouseClick(findChild(page, "start-post"));
        route = testCase.dialog(page);
        compare(findChild(route.contentItem, "post-dialog-input").text, "");
        testCase.typeText("lost");
        mouseClick(findChild(route.contentItem, "dialogClose"));
        tryVerify(() => !route.visible);
        verify(TeamsScreensRig.nothingInFlight());
        compare(TeamsScreensRig.requestsTo("POST", "/messages"), sends);

        mouseClick(findChild(page, "start-post"));
        route = testCase.dialog(page);
        testCase.typeText("  Ship it\n\ntoday  \n");
        const primary = findChild(route.contentItem, "post-dialog-send");
        verify(primary.enabled);
        mouseClick(primary);
        tryVerify(() => !route.visible);
        tryVerify(() => TeamsScreensRig.textsIn("tc-product-general").slice(-1)[0] === "Ship it\n\ntoday", 5000);
        tryCompare(findChild(page, "channel-posts-list"), "count", 6);
        compare(TeamsScreensRig.requestsTo("POST", "/messages"), sends + 1);
    }

    // A reply shows the message it answers and quotes it at the service.
    function test_reply() {
        const page = testCase.openChannel("tc-product-general", 5);
        const answered = TeamsScreensRig.messageWithText("tc-product-general", "Demo on Thursday: who wants to show the new search?");
        const item = testCase.card(page, answered);
        verify(item !== null);
        mouseClick(findChild(item, "post-reply"));
        const route = testCase.dialog(page);
        compare(findChild(route.contentItem, "dialogTitle").text, "Reply");
        verify(findChild(route.contentItem, "post-dialog-answered").visible);
        const send = findChild(route.contentItem, "post-dialog-send");
        compare(send.label, "Send");
        verify(!send.enabled);
        testCase.typeText("Me!");
        mouseClick(send);
        tryVerify(() => TeamsScreensRig.textsIn("tc-product-general").slice(-1)[0] === "Me!", 5000);
        compare(TeamsScreensRig.lastQuoteIn("tc-product-general"), answered);
        // The new post shows the quote between its header line and its text.
        tryCompare(findChild(page, "channel-posts-list"), "count", 6);
        const list = findChild(page, "channel-posts-list");
        list.positionViewAtEnd();
        tryVerify(() => findChild(list, "post-quote") !== null);
    }

    // Reactions the messages already have show; toggling the member's own takes it off at the
    // service. A new reaction shows at once, and a refusal undoes only it.
    function test_reactions() {
        const answered = TeamsScreensRig.messageWithText("tc-product-general", "Reminder: planning moves to 10:30 tomorrow.");
        TeamsScreensRig.reactAsAda("tc-product-general", answered, "🚀");
        const page = testCase.openChannel("tc-product-general", 5);
        const item = testCase.card(page, answered);
        const mine = findChild(item, "reaction-🚀");
        verify(mine !== null);
        compare(mine.count, 1);
        mouseClick(mine);
        tryVerify(() => findChild(item, "reaction-🚀") === null);
        tryVerify(() => TeamsScreensRig.reactorsOf("tc-product-general", answered, "🚀").length === 0, 5000);
        tryVerify(() => TeamsScreensRig.nothingInFlight(), 5000);
        compare(page.cubit.failed, false);

        // Loaded from the sample: others' reactions under the first post.
        const first = testCase.card(page, TeamsScreensRig.messageWithText("tc-product-general",
            "Release 4.2 is out 🎉 Thanks everyone for the push this week."));
        compare(findChild(first, "reaction-🎉").count, 3);

        const again = testCase.card(page, answered);
        TeamsScreensRig.refuseNextLate("POST", "/api/v1/messages/:m/reactions", 500, 1500);
        mouseClick(findChild(again, "add-reaction-chip"));
        const menu = findChild(findChild(page, "channel-posts"), "quick-reaction-menu");
        tryVerify(() => menu !== null && menu.opened);
        mouseClick(findChild(menu.contentItem, "quick-reaction-👍"));
        // At once, before the service answers.
        verify(findChild(again, "reaction-👍") !== null);
        tryVerify(() => findChild(again, "reaction-👍") === null, 5000);
        tryVerify(() => page.cubit.failed);
        verify(findChild(first, "reaction-🎉") !== null);
    }

    // Own messages in a row stand 2 pixels apart and keep their time; a reaction ends a run, and
    // someone else's run starts with their avatar, 12 pixels lower.
    function test_sideChatRuns() {
        const page = testCase.openChannel("tc-product-news", 2);
        const thread = findChild(page, "side-chat-thread");
        tryCompare(thread, "count", 2);
        const notes = TeamsScreensRig.messageWithText("tc-product-news",
            "Release 4.2 notes: faster search, offline drafts, calmer notifications.");
        const fix = TeamsScreensRig.messageWithText("tc-product-news", "4.2.1 fixes the calendar sync on the desktop.");
        const second = findChild(thread, "side-chat-message-" + fix);
        // Bo again, but his first message has reactions: a new run with its header.
        compare(second.gap, 12);
        verify(findChild(second, "side-chat-avatar").visible);
        compare(findChild(thread, "side-chat-message-" + notes).gap, 0);
        TeamsScreensRig.renderFrame(page);
        TeamsScreensRig.saveScreenshot(page, "teams-1280-light-read-only");

        page.cubit.selectChannel("tc-product-general");
        tryCompare(thread, "count", 5);
        page.cubit.send("one");
        page.cubit.send("two");
        tryCompare(thread, "count", 7);
        tryVerify(() => TeamsScreensRig.nothingInFlight(), 5000);
        const one = TeamsScreensRig.messageWithText("tc-product-general", "one");
        const two = TeamsScreensRig.messageWithText("tc-product-general", "two");
        tryVerify(() => findChild(thread, "side-chat-message-" + two) !== null);
        const last = findChild(thread, "side-chat-message-" + two);
        compare(last.gap, 2);
        verify(findChild(last, "side-chat-my-time").visible);
        compare(findChild(thread, "side-chat-message-" + one).gap, 12);
        compare(findChild(last, "side-chat-my-bubble").width, 219);
    }

    // Shown with its messages already there, the side chat starts at its top; it goes to its
    // end when a message is added, and stays where it is for a reaction.
    function test_sideChatJumps() {
        const page = testCase.openChannel("tc-design-inspiration", 40, 1279);
        compare(page.cubit.state.sideChatOpen, false);
        mouseClick(findChild(page, "channel-header-side-chat"));
        const thread = findChild(page, "side-chat-thread");
        tryVerify(() => thread.visible && thread.count === 40);
        TeamsScreensRig.renderFrame(page);
        verify(thread.atYBeginning);
        const composer = findChild(page, "side-chat-composer");
        const editor = findChild(composer, "chat-composer-editor");
        mouseClick(editor);
        testCase.typeText("Find 41: a quiet toolbar.");
        keyClick(Qt.Key_Return);
        tryCompare(thread, "count", 41);
        tryVerify(() => thread.atYEnd);
        tryVerify(() => TeamsScreensRig.nothingInFlight(), 5000);
        thread.positionViewAtBeginning();
        verify(thread.atYBeginning);
        const firstId = TeamsScreensRig.messageWithText("tc-design-inspiration", "Find 1: a calm onboarding flow.");
        page.cubit.react(firstId, "👍");
        tryVerify(() => TeamsScreensRig.reactorsOf("tc-design-inspiration", firstId, "👍").length === 1, 5000);
        TeamsScreensRig.renderFrame(page);
        verify(thread.atYBeginning);
        compare(thread.count, 41);
    }

    // The side chat's composer offers neither files nor mentions; a read-only channel shows its
    // notice instead, until another channel is selected.
    function test_composerAndWriteBlock() {
        const page = testCase.openChannel("tc-product-general", 5);
        const composer = findChild(page, "side-chat-composer");
        verify(composer.visible);
        compare(findChild(composer, "composer-attach").visible, false);
        mouseClick(findChild(composer, "composer-more"));
        const more = findChild(page.Window.contentItem, "composer-more-menu");
        tryVerify(() => more !== null && more.opened);
        compare(findChild(more, "composer-more-mention").visible, false);
        more.close();
        tryVerify(() => !more.visible);

        page.cubit.selectChannel("tc-product-news");
        tryVerify(() => findChild(page, "side-chat-write-blocked").visible, 5000);
        compare(composer.visible, false);
        page.cubit.selectChannel("tc-product-general");
        tryVerify(() => composer.visible, 5000);
        compare(findChild(page, "side-chat-write-blocked").visible, false);
    }

    // In the long channel only the cards in view are made.
    function test_longChannelBuildsWhatShows() {
        const page = testCase.openChannel("tc-design-inspiration", 40);
        const list = findChild(page, "channel-posts-list");
        let made = 0;
        const children = list.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].visible && children[i].objectName === "post-entry")
                ++made;
        }
        verify(made > 0);
        verify(made < 12, made + " cards made");
        TeamsScreensRig.saveScreenshot(page, "teams-1280-light-long");
    }
}
