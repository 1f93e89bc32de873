import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// Polls, the pinned messages banner and forwarding over the real container and the stand-in,
// signed in as Ada: what reaches the service, what the service refuses and what Ada sees then.
TestCase {
    id: testCase

    name: "PollsPinsForward"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        ChatPage {}
    }

    function init() {
        ChatScreensRig.reset();
    }

    // The chat page at `width` with the conversation `id` open and its messages shown.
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

    function overlay(page) {
        return page.Window.contentItem;
    }

    function messageList(page) {
        return findChild(page, "chat-message-list");
    }

    // Items under `root` whose objectName starts with `prefix`, in tree order.
    function itemsNamed(root, prefix) {
        const found = [];
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.objectName !== undefined && child.objectName.startsWith(prefix) && child.visible)
                    found.push(child);
                walk(child);
            }
        };
        walk(root);
        return found;
    }

    // ---- Polls ----------------------------------------------------------------------------

    // Opens the polls dialog from the composer's More menu; answers its body once loaded.
    function openPolls(page) {
        mouseClick(findChild(page, "composer-more"));
        const menu = findChild(testCase.overlay(page), "composer-more-menu");
        tryVerify(() => menu.opened);
        const entry = findChild(menu, "composer-more-polls");
        verify(entry !== null && entry.visible, "Polls offered");
        mouseClick(entry);
        tryVerify(() => !menu.visible);
        const route = findChild(page, "polls-dialog");
        tryVerify(() => route.opened, 5000);
        const body = findChild(route.contentItem, "dialogBody");
        tryVerify(() => !findChild(body, "polls-loading").visible, 5000);
        return route;
    }

    // Clicks `item` of the polls dialog once the list is read and laid out.
    function press(route, item) {
        const body = testCase.pollsBody(route);
        tryVerify(() => item !== null && item.visible && !findChild(body, "polls-loading").visible, 5000);
        ChatScreensRig.renderFrame(route.contentItem);
        // The body scrolls once the dialog is as tall as the window: bring the item into view.
        const top = item.mapToItem(body.contentItem, 0, 0).y;
        if (top < body.contentY || top + item.height > body.contentY + body.height) {
            body.contentY = Math.max(0, Math.min(top + item.height - body.height, body.contentHeight - body.height));
            ChatScreensRig.renderFrame(route.contentItem);
        }
        mouseClick(item);
    }

    function pollsBody(route) {
        return findChild(route.contentItem, "dialogBody");
    }

    function pollsButton(route, name) {
        return findChild(findChild(route.contentItem, "dialogActions"), name);
    }

    function typeInto(field, text) {
        const editor = field.editorItem;
        editor.forceActiveFocus();
        editor.selectAll();
        for (const character of text)
            keyClick(character);
    }

    function optionRow(route, pollId, optionId) {
        return findChild(testCase.pollsBody(route), "poll-option-" + pollId + "-" + optionId);
    }

    function countText(route, pollId, optionId) {
        return findChild(testCase.optionRow(route, pollId, optionId), "poll-count").text;
    }

    function voted(route, pollId, optionId) {
        return findChild(testCase.optionRow(route, pollId, optionId), "poll-mark").filled;
    }

    // Creates a poll through the form; answers the service's record of it.
    function createPoll(route, conversationId, question, options) {
        const before = ChatScreensRig.pollsIn(conversationId).length;
        testCase.press(route, testCase.pollsButton(route, "polls-new"));
        const body = testCase.pollsBody(route);
        tryVerify(() => findChild(body, "polls-form").visible);
        testCase.typeInto(findChild(body, "poll-question"), question);
        for (let i = 0; i < options.length; ++i) {
            if (i >= 2)
                testCase.press(route, findChild(body, "poll-add-option"));
            tryVerify(() => findChild(body, "poll-option-field-" + i) !== null);
            testCase.typeInto(findChild(body, "poll-option-field-" + i), options[i]);
        }
        testCase.press(route, testCase.pollsButton(route, "polls-create"));
        tryVerify(() => ChatScreensRig.pollsIn(conversationId).length === before + 1, 5000);
        const polls = ChatScreensRig.pollsIn(conversationId);
        const poll = polls[polls.length - 1];
        tryVerify(() => findChild(body, "polls-list").visible && findChild(body, "poll-" + poll.id) !== null, 5000);
        return poll;
    }

    function test_poll_created_voted_withdrawn_closed_and_deleted() {
        const page = testCase.openConversation("dm-ada-bo");
        const route = testCase.openPolls(page);
        const body = testCase.pollsBody(route);
        verify(findChild(body, "polls-empty").visible);

        // Blank options are left out; what goes is the question and the other labels.
        const poll = testCase.createPoll(route, "dm-ada-bo", "  Lunch on Friday?  ", ["Ramen", "  ", "Tacos"]);
        const sent = ChatScreensRig.lastRequest("POST", "/channels/dm-ada-bo/polls").body;
        compare(sent.question, "Lunch on Friday?");
        compare(sent.options, ["Ramen", "Tacos"]);
        compare(sent.multiChoice, false);
        compare(sent.anonymous, false);
        // The form is empty again (three fields kept) for the next poll.
        compare(findChild(body, "poll-question").text, "");
        compare(findChild(body, "poll-option-field-2").text, "");
        verify(!findChild(body, "polls-empty").visible);

        const ramen = poll.options[0].id;
        const tacos = poll.options[1].id;
        compare(testCase.countText(route, poll.id, ramen), "0 / 0 votes");
        verify(findChild(body, "poll-close-" + poll.id).visible);
        verify(findChild(body, "poll-delete-" + poll.id).visible);

        // A vote; another option replaces it; a second click on it withdraws it with a DELETE.
        testCase.press(route, testCase.optionRow(route, poll.id, ramen));
        tryVerify(() => testCase.voted(route, poll.id, ramen), 5000);
        compare(ChatScreensRig.lastRequest("POST", "/polls/" + poll.id + "/vote").body.optionIds, [ramen]);
        compare(testCase.countText(route, poll.id, ramen), "1 / 1 votes");

        testCase.press(route, testCase.optionRow(route, poll.id, tacos));
        tryVerify(() => testCase.voted(route, poll.id, tacos) && !testCase.voted(route, poll.id, ramen), 5000);
        compare(ChatScreensRig.lastRequest("POST", "/polls/" + poll.id + "/vote").body.optionIds, [tacos]);
        compare(ChatScreensRig.pollsIn("dm-ada-bo")[0].myVotes, [tacos]);

        const votesBefore = ChatScreensRig.requestsTo("POST", "/polls/" + poll.id + "/vote");
        testCase.press(route, testCase.optionRow(route, poll.id, tacos));
        tryVerify(() => !testCase.voted(route, poll.id, tacos), 5000);
        compare(ChatScreensRig.requestsTo("DELETE", "/polls/" + poll.id + "/vote"), 1);
        compare(ChatScreensRig.requestsTo("POST", "/polls/" + poll.id + "/vote"), votesBefore);
        compare(ChatScreensRig.pollsIn("dm-ada-bo")[0].myVotes, []);

        // Closed: marked so, no more "Close poll", and its options take no click.
        testCase.press(route, findChild(body, "poll-close-" + poll.id));
        tryVerify(() => findChild(body, "poll-closed-" + poll.id).visible, 5000);
        verify(ChatScreensRig.pollsIn("dm-ada-bo")[0].closed);
        verify(!findChild(body, "poll-close-" + poll.id).visible);
        verify(findChild(body, "poll-delete-" + poll.id).visible);
        const reads = ChatScreensRig.requestsTo("GET", "/channels/dm-ada-bo/polls");
        testCase.press(route, testCase.optionRow(route, poll.id, ramen));
        tryVerify(() => ChatScreensRig.nothingInFlight());
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("POST", "/polls/" + poll.id + "/vote"), votesBefore);
        compare(ChatScreensRig.requestsTo("GET", "/channels/dm-ada-bo/polls"), reads);

        // Deleted at once, without a question.
        testCase.press(route, findChild(body, "poll-delete-" + poll.id));
        tryVerify(() => findChild(body, "polls-empty").visible, 5000);
        compare(ChatScreensRig.pollsIn("dm-ada-bo").length, 0);

        mouseClick(testCase.pollsButton(route, "polls-close"));
        tryVerify(() => !route.visible);
    }

    function test_form_limits() {
        const page = testCase.openConversation("dm-ada-bo");
        const route = testCase.openPolls(page);
        const body = testCase.pollsBody(route);
        testCase.press(route, testCase.pollsButton(route, "polls-new"));
        tryVerify(() => findChild(body, "polls-form").visible);
        verify(!testCase.pollsButton(route, "polls-new").visible);

        // One option and blank ones: nothing is sent, the form stays.
        testCase.typeInto(findChild(body, "poll-question"), "Coffee or tea?");
        testCase.typeInto(findChild(body, "poll-option-field-0"), "Coffee");
        testCase.typeInto(findChild(body, "poll-option-field-1"), "   ");
        testCase.press(route, testCase.pollsButton(route, "polls-create"));
        tryVerify(() => ChatScreensRig.nothingInFlight());
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("POST", "/channels/dm-ada-bo/polls"), 0);
        verify(findChild(body, "polls-form").visible);
        compare(findChild(body, "poll-question").text, "Coffee or tea?");

        // 18 more fields make 20, and the button goes.
        for (let i = 0; i < 18; ++i) {
            tryVerify(() => findChild(body, "poll-option-field-" + (i + 1)) !== null);
            testCase.press(route, findChild(body, "poll-add-option"));
        }
        tryVerify(() => findChild(body, "poll-option-field-19") !== null);
        verify(!findChild(body, "poll-add-option").visible);
        compare(testCase.itemsNamed(body, "poll-option-field-").length, 20);

        // A creation the service refuses (more choices than it takes) keeps the form as filled.
        for (let i = 1; i < 12; ++i)
            testCase.typeInto(findChild(body, "poll-option-field-" + i), "Choice " + i);
        testCase.press(route, testCase.pollsButton(route, "polls-create"));
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/channels/dm-ada-bo/polls") === 1, 5000);
        verify(ChatScreensRig.roundTrip());
        verify(findChild(body, "polls-form").visible);
        compare(findChild(body, "poll-option-field-11").text, "Choice 11");
        compare(ChatScreensRig.pollsIn("dm-ada-bo").length, 0);
    }

    // Someone else's poll closes on the service while Ada has it open: her vote is refused and
    // the dialog stays as it was; a refused close of her own poll says so above the list.
    function test_refusals() {
        const page = testCase.openConversation("c-design-review");
        const route = testCase.openPolls(page);
        const body = testCase.pollsBody(route);
        const theirs = ChatScreensRig.pollsIn("c-design-review")[0];
        compare(theirs.authorId, "u-jun");
        const comfortable = theirs.options[0].id;
        const compact = theirs.options[1].id;
        verify(testCase.voted(route, theirs.id, comfortable));
        compare(testCase.countText(route, theirs.id, compact), "1 / 5 votes");
        // Not Ada's: no author buttons.
        verify(!findChild(body, "poll-close-" + theirs.id).visible);
        verify(!findChild(body, "poll-delete-" + theirs.id).visible);

        ChatScreensRig.closePollOnService(theirs.id);
        const reads = ChatScreensRig.requestsTo("GET", "/channels/c-design-review/polls");
        testCase.press(route, testCase.optionRow(route, theirs.id, compact));
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/polls/" + theirs.id + "/vote") === 1, 5000);
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.pollsIn("c-design-review")[0].myVotes, [comfortable]);
        verify(testCase.voted(route, theirs.id, comfortable));
        verify(!testCase.voted(route, theirs.id, compact));
        compare(testCase.countText(route, theirs.id, compact), "1 / 5 votes");
        compare(ChatScreensRig.requestsTo("GET", "/channels/c-design-review/polls"), reads);
        verify(!findChild(body, "polls-error").visible);

        // Ada's own poll: the service refuses to close it, then to delete it.
        const mine = testCase.createPoll(route, "c-design-review", "Critique on Thursday?", ["Yes", "No"]);
        ChatScreensRig.refuseNext("POST", "/api/v1/polls/:p/close", 500);
        testCase.press(route, findChild(body, "poll-close-" + mine.id));
        tryVerify(() => findChild(body, "polls-error").visible, 5000);
        compare(findChild(body, "polls-error").text, "The poll couldn't be changed.");
        verify(!ChatScreensRig.pollsIn("c-design-review")[1].closed);
        verify(!findChild(body, "poll-closed-" + mine.id).visible);
        // The next change that works clears it.
        testCase.press(route, findChild(body, "poll-close-" + mine.id));
        tryVerify(() => findChild(body, "poll-closed-" + mine.id).visible, 5000);
        verify(!findChild(body, "polls-error").visible);
    }

    function test_polls_list_that_cannot_be_read() {
        const page = testCase.openConversation("dm-ada-bo");
        ChatScreensRig.refuseNext("GET", "/api/v1/channels/:c/polls", 500);
        const route = testCase.openPolls(page);
        verify(findChild(testCase.pollsBody(route), "polls-load-failed").visible);
        verify(!findChild(testCase.pollsBody(route), "polls-empty").visible);
    }

    // ---- Pinned messages ------------------------------------------------------------------

    function banner(page) {
        return findChild(page, "pinned-messages-banner");
    }

    function pinnedRows(page) {
        return testCase.itemsNamed(testCase.banner(page), "pinned-").filter(item => item.messageId !== undefined);
    }

    function expand(page) {
        const bannerItem = testCase.banner(page);
        mouseClick(findChild(bannerItem, "pinned-messages-toggle"));
        tryVerify(() => testCase.pinnedRows(page).length > 0);
        ChatScreensRig.renderFrame(bannerItem);
    }

    function test_pinned_banner_on_the_canvas() {
        const page = testCase.openConversation("c-general");
        const bannerItem = testCase.banner(page);
        tryVerify(() => bannerItem.visible, 5000);
        compare(findChild(bannerItem, "pinned-messages-count").text, "2 pinned messages");
        compare(testCase.pinnedRows(page).length, 0);
        compare(findChild(bannerItem, "pinned-messages-toggle").tooltip, "Expand");

        testCase.expand(page);
        compare(findChild(bannerItem, "pinned-messages-toggle").tooltip, "Collapse");
        const rows = testCase.pinnedRows(page);
        compare(rows.length, 2);
        // Oldest first, as the chat holds them.
        verify(rows[0].model.text.startsWith("Welcome aboard Lou."));
        verify(rows[1].model.text.startsWith("Fire drill"));
        const welcome = rows[0].messageId;
        const drill = rows[1].messageId;
        verify(findChild(rows[0], "pin-hide-self-" + welcome).visible);

        // Open: the list goes to the message and highlights it.
        mouseClick(rows[0], 60, 10);
        tryVerify(() => testCase.messageList(page).host.highlightedId === welcome, 5000);

        // A failed unpin puts the message back.
        ChatScreensRig.refuseNext("DELETE", "/api/v1/messages/:m/pin", 500);
        mouseClick(findChild(bannerItem, "pin-unpin-" + drill));
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + drill + "/pin") === 1, 5000);
        tryVerify(() => testCase.pinnedRows(page).length === 2, 5000);
        compare(findChild(bannerItem, "pinned-messages-count").text, "2 pinned messages");

        // Unpinned for everybody.
        mouseClick(findChild(bannerItem, "pin-unpin-" + drill));
        tryVerify(() => testCase.pinnedRows(page).length === 1, 5000);
        compare(findChild(bannerItem, "pinned-messages-count").text, "1 pinned message");
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + drill + "/pin") === 2, 5000);
        verify(ChatScreensRig.roundTrip());
        compare(testCase.pinnedRows(page).length, 1);

        // Hidden for Ada only: the last one, so the banner goes and folds.
        mouseClick(findChild(bannerItem, "pin-hide-self-" + welcome));
        tryVerify(() => !bannerItem.visible, 5000);
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + welcome + "/pin/self") === 1, 5000);
        compare(ChatScreensRig.requestsTo("DELETE", "/messages/" + welcome + "/pin"), 0);
        verify(ChatScreensRig.roundTrip());
        verify(!bannerItem.visible);

        // A message pinned later shows the banner folded again.
        page.cubit.togglePinnedMessage(drill);
        tryVerify(() => bannerItem.visible, 5000);
        compare(findChild(bannerItem, "pinned-messages-count").text, "1 pinned message");
        compare(testCase.pinnedRows(page).length, 0);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/messages/" + drill + "/pin") === 1, 5000);
    }

    function test_pinned_banner_on_the_phone() {
        const page = testCase.openConversation("c-general", 600);
        const bannerItem = testCase.banner(page);
        tryVerify(() => bannerItem.visible, 5000);
        verify(findChild(page, "mobile-chat-detail") !== null);
        testCase.expand(page);
        const rows = testCase.pinnedRows(page);
        compare(rows.length, 2);
        verify(!findChild(rows[0], "pin-hide-self-" + rows[0].messageId).visible);
        verify(findChild(rows[0], "pin-unpin-" + rows[0].messageId).visible);
        const drill = rows[1].messageId;
        mouseClick(rows[1], 60, 10);
        tryVerify(() => testCase.messageList(page).host.highlightedId === drill, 5000);
        mouseClick(findChild(bannerItem, "pin-unpin-" + drill));
        tryVerify(() => testCase.pinnedRows(page).length === 1, 5000);
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + drill + "/pin") === 1, 5000);
    }

    // ---- Forwarding -----------------------------------------------------------------------

    function entryWithText(page, text) {
        const list = testCase.messageList(page);
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            if (item !== null && item.model && item.model.text === text) {
                ChatScreensRig.renderFrame(list);
                return item;
            }
        }
        return null;
    }

    // Opens the forward dialog from the message's more menu (desktop) or its sheet (phone).
    function openForward(page, text, phone) {
        const entry = testCase.entryWithText(page, text);
        verify(entry !== null, text);
        const bubble = findChild(entry, "message-" + entry.messageId);
        if (phone) {
            mousePress(bubble, 40, bubble.height / 2);
            // The sheet is made when the long press opens it.
            let sheetRoute = null;
            tryVerify(() => (sheetRoute = findChild(testCase.messageList(page), "message-actions-sheet-route")) !== null
                && sheetRoute.opened, 5000);
            mouseRelease(bubble, 40, bubble.height / 2);
            const sheet = findChild(sheetRoute.contentItem, "message-actions-sheet");
            const forwardEntry = findChild(sheet, "message-menu-forward");
            verify(forwardEntry !== null && forwardEntry.visible);
            mouseClick(forwardEntry);
            tryVerify(() => !sheetRoute.visible);
        } else {
            mouseMove(bubble, bubble.width / 2, 10);
            tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
            mouseClick(findChild(findChild(bubble, "message-hover-actions"), "hover-more"));
            const menu = findChild(testCase.messageList(page), "message-more-menu");
            tryVerify(() => menu.opened);
            const forwardEntry = findChild(menu.contentItem, "message-menu-forward");
            verify(forwardEntry !== null && forwardEntry.visible);
            mouseClick(forwardEntry);
            tryVerify(() => !menu.visible);
        }
        const route = findChild(page, "forward-dialog");
        tryVerify(() => route.opened, 5000);
        ChatScreensRig.renderFrame(route.contentItem);
        return route;
    }

    function forwardPart(route, name) {
        return findChild(route.contentItem, name);
    }

    // Types `query` into the picker and picks the suggestion called `title`.
    function pick(route, query, title) {
        const picker = testCase.forwardPart(route, "forward-picker");
        const entry = findChild(picker, "pickerEntry");
        // The field has the keyboard when the dialog opens and again after each pick.
        tryVerify(() => entry.activeFocus, 5000);
        for (const character of query)
            keyClick(character);
        const suggestion = findChild(picker, "suggestion-" + title);
        tryVerify(() => suggestion !== null && suggestion.visible);
        mouseClick(findChild(picker, "suggestion-" + title));
        tryVerify(() => findChild(picker, "chip-" + title) !== null);
    }

    function suggestionTitles(route, query) {
        const picker = testCase.forwardPart(route, "forward-picker");
        return picker.suggestionsFor.call(null, query).map(id => picker.labelOf.call(null, id));
    }

    function test_forward_to_two_conversations() {
        const page = testCase.openConversation("c-general");
        const text = "Lunch menu is up: ramen and a vegetarian curry 🍜";
        const route = testCase.openForward(page, text, false);
        compare(testCase.forwardPart(route, "forward-preview-from").text, "Forwarded from Cy Young");

        // The open conversation is never offered; the search is by name, without folding accents.
        const all = testCase.suggestionTitles(route, "");
        verify(all.indexOf("general") < 0);
        verify(all.indexOf("design-review") >= 0);
        compare(testCase.suggestionTitles(route, "  REVIEW "), ["design-review"]);

        const confirm = findChild(findChild(route.contentItem, "dialogActions"), "forward-confirm");
        verify(!confirm.enabled);
        // The hint is shown whole.
        const entry = findChild(testCase.forwardPart(route, "forward-picker"), "pickerEntry");
        const hint = findChild(entry, "hint");
        verify(hint.visible);
        verify(entry.width >= hint.x + hint.implicitWidth, "hint cut at " + entry.width + " of " + hint.implicitWidth);
        testCase.pick(route, "review", "design-review");
        testCase.pick(route, "train", "release-train");
        verify(confirm.enabled);
        const comment = testCase.forwardPart(route, "forward-comment");
        comment.editorItem.forceActiveFocus();
        for (const character of "for you")
            keyClick(character);

        mouseClick(confirm);
        const report = testCase.forwardPart(route, "forward-report");
        tryVerify(() => report.visible, 10000);
        compare(report.text, "Forwarded to 2 conversations.");
        verify(!confirm.visible);
        compare(ChatScreensRig.requestsTo("POST", "/forward"), 2);
        // The comment follows each copy as a message of its own.
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/channels/c-design-review/messages") === 1
                  && ChatScreensRig.requestsTo("POST", "/channels/c-release-train/messages") === 1, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/channels/c-design-review/messages").body.body, "for you");
        compare(ChatScreensRig.lastRequest("POST", "/channels/c-release-train/messages").body.body, "for you");
        // The dialog stays until Ada closes it.
        verify(route.opened);
        ChatScreensRig.saveWindowScreenshot(page, "forward-reported-1280");
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-cancel"));
        tryVerify(() => !route.visible);
    }

    function test_forward_refused_by_the_service_data() {
        return [
            {tag: "the only target", targets: [["review", "design-review"]],
                text: "The message couldn't be forwarded."},
            {tag: "one of two", targets: [["review", "design-review"], ["train", "release-train"]],
                text: "Forwarded to 1 of 2 conversations; the others refused it."},
        ];
    }

    function test_forward_refused_by_the_service(data) {
        const page = testCase.openConversation("c-general");
        const route = testCase.openForward(page, "Ramen day is the best day.", false);
        for (const [query, title] of data.targets)
            testCase.pick(route, query, title);
        ChatScreensRig.refuseNext("POST", "/api/v1/messages/:m/forward", 403);
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-confirm"));
        const report = testCase.forwardPart(route, "forward-report");
        tryVerify(() => report.visible, 10000);
        compare(report.text, data.text);
        compare(ChatScreensRig.requestsTo("POST", "/forward"), data.targets.length);
        verify(route.opened);
    }

    function test_forward_of_a_message_still_being_sent() {
        const page = testCase.openConversation("dm-ada-bo");
        // Long enough for the steps below on a busy machine; the message is sent in the end.
        ChatScreensRig.slowSends(20000);
        page.cubit.send("Still on its way");
        tryVerify(() => testCase.entryWithText(page, "Still on its way") !== null, 5000);
        const route = testCase.openForward(page, "Still on its way", false);
        testCase.pick(route, "review", "design-review");
        verify(testCase.entryWithText(page, "Still on its way").model.delivery === 0, "still pending");
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-confirm"));
        const report = testCase.forwardPart(route, "forward-report");
        tryVerify(() => report.visible, 5000);
        compare(report.text, "This message hasn't been sent yet, so it can't be forwarded.");
        compare(ChatScreensRig.requestsTo("POST", "/forward"), 0);
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-cancel"));
        tryVerify(() => !route.visible);
        tryVerify(() => {
            const entry = testCase.entryWithText(page, "Still on its way");
            return entry !== null && entry.model && entry.model.delivery === 1;
        }, 40000);
        compare(ChatScreensRig.requestsTo("POST", "/forward"), 0);
    }

    function test_forward_on_the_phone_and_cancel() {
        const page = testCase.openConversation("dm-ada-bo", 600);
        const route = testCase.openForward(page, "Thanks! Coffee later?", true);
        testCase.pick(route, "general", "general");
        // Cancel forwards nothing.
        mouseClick(findChild(findChild(route.contentItem, "dialogActions"), "forward-cancel"));
        tryVerify(() => !route.visible);
        tryVerify(() => ChatScreensRig.nothingInFlight());
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("POST", "/forward"), 0);

        const again = testCase.openForward(page, "Thanks! Coffee later?", true);
        // A fresh choice each time.
        compare(findChild(testCase.forwardPart(again, "forward-picker"), "chip-general"), null);
        testCase.pick(again, "general", "general");
        mouseClick(findChild(findChild(again.contentItem, "dialogActions"), "forward-confirm"));
        const report = testCase.forwardPart(again, "forward-report");
        tryVerify(() => report.visible, 10000);
        compare(report.text, "Forwarded to 1 conversation.");
    }

    // ---- Looks ----------------------------------------------------------------------------

    function test_looks_data() {
        const rows = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    function test_looks(data) {
        ChatScreensRig.setDark(data.dark);
        const palette = data.dark ? "dark" : "light";
        const page = testCase.openConversation("g-offsite", data.width);
        tryVerify(() => testCase.banner(page).visible, 5000);
        ChatScreensRig.saveWindowScreenshot(page, "pins-" + data.width + "-" + palette + "-folded");
        testCase.expand(page);
        ChatScreensRig.saveWindowScreenshot(page, "pins-" + data.width + "-" + palette + "-unfolded");

        const route = testCase.openPolls(page);
        ChatScreensRig.renderFrame(route.contentItem);
        ChatScreensRig.saveWindowScreenshot(page, "polls-" + data.width + "-" + palette + "-list");
        testCase.press(route, testCase.pollsButton(route, "polls-new"));
        tryVerify(() => findChild(testCase.pollsBody(route), "polls-form").visible);
        ChatScreensRig.renderFrame(route.contentItem);
        ChatScreensRig.saveWindowScreenshot(page, "polls-" + data.width + "-" + palette + "-form");
        mouseClick(testCase.pollsButton(route, "polls-close"));
        tryVerify(() => !route.visible);

        const forward = testCase.openForward(page, "I'll handle the bus", data.width < 640);
        testCase.pick(forward, "gen", "general");
        ChatScreensRig.renderFrame(forward.contentItem);
        ChatScreensRig.saveWindowScreenshot(page, "forward-" + data.width + "-" + palette);
        mouseClick(findChild(findChild(forward.contentItem, "dialogActions"), "forward-cancel"));
        tryVerify(() => !forward.visible);
    }
}
