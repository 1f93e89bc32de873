import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The message list of an open conversation over the real container and the stand-in's sample
// chat, signed in as Ada: the new-messages divider, runs across a system line, going to a
// quoted message, a failed send and its retry, the actions offered on my messages and on
// other people's, edit, delete, reactions, who read a message, and screenshots.
TestCase {
    id: testCase

    name: "MessageList"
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
    function openConversation(id, width, height) {
        const page = createTemporaryObject(pageComponent, testCase,
            {width: width || 1280, height: height || testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.cubit.state.status !== ChatEnums.Loading, 5000);
        ChatScreensRig.go("/chat/" + id);
        tryVerify(() => page.hasSelection && page.cubit.state.selectedId === id, 5000);
        const list = findChild(page, "chat-message-list");
        tryVerify(() => list !== null && list.count > 0, 5000);
        ChatScreensRig.renderFrame(page);
        return page;
    }

    function messageList(page) {
        return findChild(page, "chat-message-list");
    }

    // The entry (delegate) of the newest message that `test` accepts, scrolled into view.
    function entryWhere(page, test) {
        const list = testCase.messageList(page);
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            // A delegate on its way out has no model any more.
            if (item !== null && item.model && test(item)) {
                ChatScreensRig.renderFrame(list);
                return item;
            }
        }
        return null;
    }

    function entryWithText(page, text) {
        return testCase.entryWhere(page, item => item.model.text === text);
    }

    function entryOf(page, id) {
        const list = testCase.messageList(page);
        const row = list.thread.rowOf(id);
        if (row < 0)
            return null;
        list.positionViewAtIndex(row, ListView.Contain);
        return list.itemAtIndex(row);
    }

    function bubbleOf(entry) {
        return findChild(entry, "message-" + entry.messageId);
    }

    // Opens the more menu of a message through its hover bar.
    function openMore(page, entry) {
        const bubble = testCase.bubbleOf(entry);
        mouseMove(bubble, bubble.width / 2, 10);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        const more = findChild(findChild(bubble, "message-hover-actions"), "hover-more");
        mouseClick(more);
        const menu = findChild(testCase.messageList(page), "message-more-menu");
        tryVerify(() => menu.opened);
        return menu;
    }

    function choose(menu, name) {
        const entry = findChild(menu.contentItem, name);
        verify(entry !== null && entry.visible, name + " offered");
        mouseClick(entry);
        tryVerify(() => !menu.visible);
    }

    function sendFromAda(page, text) {
        page.cubit.send(text);
        tryVerify(() => testCase.entryWithText(page, text) !== null, 5000);
        return testCase.entryWithText(page, text);
    }

    function test_divider_follows_the_last_message_read() {
        // Ada has not read Bo's last two lines of their chat; her own line in between is not
        // where the divider goes.
        const page = testCase.openConversation("dm-ada-bo");
        const list = testCase.messageList(page);
        const first = testCase.entryWithText(page, "Also: can you review my PR on the send queue?");
        verify(first !== null);
        compare(list.thread.dividerBeforeId, first.messageId);
        verify(findChild(first, "new-messages-divider").visible);
        let dividers = 0;
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            // An entry without the divider has none made.
            const divider = item !== null ? findChild(item, "new-messages-divider") : null;
            dividers += divider !== null && divider.visible ? 1 : 0;
        }
        compare(dividers, 1);
        // An unread conversation of nothing but my own lines shows none.
        const notes = testCase.openConversation("nts-ada");
        compare(testCase.messageList(notes).thread.dividerBeforeId, "");
    }

    function test_runs_count_a_system_line_as_an_entry() {
        const page = testCase.openConversation("c-general");
        const line = findChild(testCase.entryWhere(page, item => item.systemType !== ""), "system-line-text");
        verify(line !== null);
        verify(line.text.endsWith(" changed the channel."), line.text);
        // Hana's welcome follows Hana's system line: same author, no header of its own.
        const welcome = testCase.bubbleOf(testCase.entryWithText(page, "Welcome Lou! Lou joins the platform team from today."));
        verify(!findChild(welcome, "message-header").visible);
        const lou = testCase.bubbleOf(testCase.entryWithText(page, "Thanks everyone, happy to be here!"));
        verify(findChild(lou, "message-header").visible);
        verify(findChild(lou, "message-avatar").visible);
    }

    function test_go_to_a_quoted_message() {
        const page = testCase.openConversation("dm-ada-bo");
        const list = testCase.messageList(page);
        const reply = testCase.entryWithText(page, "That explains the full reloads.");
        const quote = findChild(testCase.bubbleOf(reply), "message-quote");
        verify(quote.visible && quote.tappable);
        const target = quote.quote.messageId;
        // From the newest end, so the list has somewhere to go.
        list.positionViewAtBeginning();
        ChatScreensRig.renderFrame(list);
        list.positionViewAtIndex(list.thread.rowOf(reply.messageId), ListView.Contain);
        ChatScreensRig.renderFrame(list);
        mouseClick(quote);
        tryCompare(list.host, "highlightedId", target);
        const entry = testCase.entryOf(page, target);
        tryVerify(() => testCase.bubbleOf(entry).highlighted);
        // On screen, and the highlight ends by itself.
        verify(entry.y + entry.height > list.contentY && entry.y < list.contentY + list.height);
        tryCompare(list.host, "highlightedId", "", 5000);
        verify(!testCase.bubbleOf(entry).highlighted);
        // A message that is not loaded: nothing happens.
        verify(!list.host.goToMessage("no-such-message"));
        compare(list.host.highlightedId, "");
    }

    // A reply keeps its quote once the service has taken it.
    function test_sent_reply_keeps_its_quote() {
        const page = testCase.openConversation("dm-ada-bo");
        const quoted = testCase.entryWithText(page, "Thanks! Coffee later?").messageId;
        page.cubit.send("Coffee at 3 then", quoted);
        tryVerify(() => {
            const entry = testCase.entryWithText(page, "Coffee at 3 then");
            return entry !== null && entry.model && entry.model.delivery === 1;
        }, 5000);
        verify(ChatScreensRig.roundTrip());
        const entry = testCase.entryWithText(page, "Coffee at 3 then");
        const quote = findChild(testCase.bubbleOf(entry), "message-quote");
        verify(quote !== null);
        compare(quote.quote.messageId, quoted);
        compare(quote.quote.text, "Thanks! Coffee later?");
    }

    function test_failed_send_offers_retry() {
        const page = testCase.openConversation("dm-ada-bo");
        ChatScreensRig.refuseSendsWith("SOMETHING_ELSE");
        const entry = testCase.sendFromAda(page, "This one will not go");
        const bubble = testCase.bubbleOf(entry);
        const label = findChild(bubble, "message-delivery-label");
        tryCompare(label, "text", "Not sent", 5000);
        const retry = findChild(bubble, "message-retry");
        verify(retry.visible);
        // The refusal's banner shortens the list and the line under the message lengthens it:
        // the newest end stays in view all the same.
        const list = testCase.messageList(page);
        ChatScreensRig.renderFrame(retry);
        const bottom = retry.mapToItem(list, 0, retry.height).y;
        verify(bottom <= list.height && bottom > 0, bottom + " in " + list.height);
        ChatScreensRig.refuseSendsWith("");
        mouseClick(retry);
        tryVerify(() => {
            const now = testCase.entryWithText(page, "This one will not go");
            return now !== null && now.model && now.model.delivery === 1 && findChild(now, "message-delivery") === null;
        }, 5000);
    }

    // Read higher up in a long conversation, the messages on screen stay where they are while a
    // message arrives below, changes or goes away.
    function test_position_kept_while_messages_change() {
        // A short window, so there is room to read above and below.
        const page = testCase.openConversation("c-general", 1280, 480);
        const list = testCase.messageList(page);
        verify(list.count >= 8, list.count);
        // The conversation's answers are in (its pinned banner shortens the list) before the
        // member scrolls away from where it opened.
        tryVerify(() => ChatScreensRig.nothingInFlight() && ChatScreensRig.roundTrip(), 5000);
        ChatScreensRig.renderFrame(page);
        const row = Math.floor(list.count / 2);
        list.positionViewAtIndex(row, ListView.Center);
        ChatScreensRig.renderFrame(list);
        const id = list.itemAtIndex(row).messageId;
        const place = () => {
            const item = list.itemAtIndex(list.thread.rowOf(id));
            return item === null ? NaN : item.y - list.contentY;
        };
        let before = place();
        verify(!isNaN(before));

        page.cubit.send("Arriving below while you read");
        tryVerify(() => list.count > 0 && list.thread.rowOf(id) === row + 1, 5000);
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/messages") === 1 && ChatScreensRig.roundTrip(), 5000);
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);

        // The newest message's id, read at the newest end; then back up to the same entry.
        list.positionViewAtBeginning();
        ChatScreensRig.renderFrame(list);
        const newest = list.itemAtIndex(0).messageId;
        list.positionViewAtIndex(row + 1, ListView.Center);
        ChatScreensRig.renderFrame(list);
        before = place();
        page.cubit.editMessage(newest, "Arriving below while you read, and longer now that it was edited twice over");
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);
        // Each change is checked once the service has answered it and its live echo is in.
        tryVerify(() => ChatScreensRig.requestsTo("PATCH", "/messages/" + newest) === 1
                  && ChatScreensRig.roundTrip(), 5000);
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);
        page.cubit.deleteMessage(newest);
        tryVerify(() => list.thread.rowOf(id) === row, 5000);
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + newest) === 1 && ChatScreensRig.roundTrip(), 5000);
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(place(), before, 1);
    }

    // Only the latest page is asked for: scrolling up to its start fetches nothing older.
    function test_only_the_latest_page_is_asked_for() {
        const page = testCase.openConversation("c-random", 1280, 480);
        const list = testCase.messageList(page);
        compare(list.count, 50);
        const asked = ChatScreensRig.requestsTo("GET", "/channels/c-random/messages");
        list.positionViewAtEnd();
        ChatScreensRig.renderFrame(list);
        verify(ChatScreensRig.roundTrip());
        // The opening's other reads (members, lobby, draft) may still be on their way.
        tryVerify(() => ChatScreensRig.nothingInFlight(), 5000);
        compare(ChatScreensRig.requestsTo("GET", "/channels/c-random/messages"), asked);
        compare(list.count, 50);
    }

    function test_actions_offered_data() {
        return [
            {tag: "mine", text: "I'll write it up after lunch.", copy: true, mine: true},
            {tag: "someone else's", text: "That explains the full reloads.", copy: true, mine: false},
            {tag: "attachment only", text: "", copy: false, mine: false},
        ];
    }

    function test_actions_offered(data) {
        const page = testCase.openConversation("dm-ada-bo");
        const menu = testCase.openMore(page, testCase.entryWithText(page, data.text));
        const shown = name => {
            const entry = findChild(menu.contentItem, name);
            return entry !== null && entry.visible;
        };
        compare(shown("message-menu-copy"), data.copy);
        compare(shown("message-menu-edit"), data.mine);
        compare(shown("message-menu-divider"), data.mine);
        compare(shown("message-menu-delete"), data.mine);
        verify(shown("message-menu-pin"));
        verify(shown("message-menu-save"));
        verify(shown("message-menu-remind"));
        verify(shown("message-menu-read-by"));
        ChatScreensRig.saveWindowScreenshot(page, "message-menu-" + data.tag.replace(/[^a-z]+/g, "-"));
        menu.close();
        tryVerify(() => !menu.visible);
    }

    function test_copy_pin_save_and_reminder() {
        const page = testCase.openConversation("dm-ada-bo");
        const text = "That explains the full reloads.";
        const id = testCase.entryWithText(page, text).messageId;
        testCase.choose(testCase.openMore(page, testCase.entryWithText(page, text)), "message-menu-copy");
        compare(ChatScreensRig.clipboardText(), text);

        testCase.choose(testCase.openMore(page, testCase.entryOf(page, id)), "message-menu-save");
        tryVerify(() => testCase.entryOf(page, id).model.saved, 5000);
        let menu = testCase.openMore(page, testCase.entryOf(page, id));
        compare(findChild(menu.contentItem, "message-menu-save").label, "Unsave");
        testCase.choose(menu, "message-menu-pin");
        tryVerify(() => testCase.entryOf(page, id).model.pinned, 5000);

        testCase.choose(testCase.openMore(page, testCase.entryOf(page, id)), "message-menu-remind");
        tryVerify(() => page.cubit.state.reminders.indexOf(id) >= 0, 5000);
        menu = testCase.openMore(page, testCase.entryOf(page, id));
        compare(findChild(menu.contentItem, "message-menu-remind").label, "Remove reminder");
        testCase.choose(menu, "message-menu-remind");
        tryVerify(() => page.cubit.state.reminders.indexOf(id) < 0, 5000);
        verify(ChatScreensRig.roundTrip());
        compare(page.cubit.state.reminders.indexOf(id), -1);
    }

    function test_edit_data() {
        return [
            {tag: "saved", typed: "Written up tonight instead.", close: "edit-save", expected: "Written up tonight instead."},
            {tag: "blank", typed: "   ", close: "edit-save", expected: "I'll write it up after lunch."},
            {tag: "cancelled", typed: "Never mind", close: "edit-cancel", expected: "I'll write it up after lunch."},
            // As in the composer: Shift+Enter starts a new line, Enter saves.
            {tag: "saved with Enter", typed: "Tonight\nor tomorrow", close: "", expected: "Tonight\nor tomorrow"},
        ];
    }

    function test_edit(data) {
        const page = testCase.openConversation("dm-ada-bo");
        const id = testCase.entryWithText(page, "I'll write it up after lunch.").messageId;
        testCase.choose(testCase.openMore(page, testCase.entryOf(page, id)), "message-menu-edit");
        const route = findChild(testCase.messageList(page), "edit-message-route");
        tryVerify(() => route.opened);
        const input = findChild(route.contentItem, "edit-input");
        compare(input.text, "I'll write it up after lunch.");
        tryVerify(() => input.editing);
        keySequence(StandardKey.SelectAll);
        keyClick(Qt.Key_Delete);
        for (const character of data.typed) {
            if (character === "\n")
                keyClick(Qt.Key_Return, Qt.ShiftModifier);
            else
                keyClick(character);
        }
        ChatScreensRig.saveWindowScreenshot(page, "message-edit-dialog");
        if (data.close === "")
            keyClick(Qt.Key_Return);
        else
            mouseClick(findChild(route.contentItem, data.close));
        tryVerify(() => !route.visible);
        tryCompare(testCase.entryOf(page, id).model, "text", data.expected, 5000);
        const changed = data.expected !== "I'll write it up after lunch.";
        // The mark is made only for a message that shows something under its bubble.
        const edited = findChild(testCase.bubbleOf(testCase.entryOf(page, id)), "message-edited");
        compare(edited !== null && edited.visible, changed);
        // The list shows the new text before the service has it: wait for the request itself.
        if (changed)
            tryVerify(() => ChatScreensRig.requestsTo("PATCH", "/messages/" + id) === 1, 5000);
        tryVerify(() => ChatScreensRig.nothingInFlight());
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.requestsTo("PATCH", "/messages/" + id), changed ? 1 : 0);
    }

    function test_delete_at_once() {
        const page = testCase.openConversation("dm-ada-bo");
        const id = testCase.entryWithText(page, "I'll write it up after lunch.").messageId;
        testCase.choose(testCase.openMore(page, testCase.entryOf(page, id)), "message-menu-delete");
        // No confirmation step: gone from the list at once, and from the service.
        compare(testCase.messageList(page).thread.rowOf(id), -1);
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + id) === 1, 5000);
        verify(ChatScreensRig.roundTrip());
        compare(testCase.messageList(page).thread.rowOf(id), -1);
    }

    function test_reactions() {
        const page = testCase.openConversation("dm-ada-bo");
        const id = testCase.entryWithText(page, "That explains the full reloads.").messageId;
        let bubble = testCase.bubbleOf(testCase.entryOf(page, id));
        verify(findChild(bubble, "message-reactions") === null);
        // A quick reaction of the hover bar adds mine.
        mouseMove(bubble, bubble.width / 2, 10);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        mouseClick(findChild(findChild(bubble, "message-hover-actions"), "quick-reaction-👍"));
        tryVerify(() => findChild(bubble, "reaction-👍") !== null, 5000);
        compare(findChild(bubble, "reaction-👍").count, 1);
        // The add-reaction chip opens the four quick reactions.
        mouseClick(findChild(bubble, "add-reaction-chip"));
        const picker = findChild(testCase.messageList(page), "quick-reaction-menu");
        tryVerify(() => picker.opened);
        mouseClick(findChild(picker.contentItem, "quick-reaction-😮"));
        tryVerify(() => !picker.visible);
        tryVerify(() => findChild(bubble, "reaction-😮") !== null, 5000);
        // Tapping my reaction takes it back.
        mouseClick(findChild(bubble, "reaction-👍"));
        tryVerify(() => findChild(bubble, "reaction-👍") === null, 5000);
        verify(ChatScreensRig.roundTrip());
        verify(findChild(bubble, "reaction-😮") !== null);
        verify(findChild(bubble, "reaction-👍") === null);
    }

    function test_long_press_opens_the_sheet_with_reply() {
        const page = testCase.openConversation("dm-ada-bo", 600);
        const entry = testCase.entryWithText(page, "That explains the full reloads.");
        const bubble = testCase.bubbleOf(entry);
        mousePress(bubble, 40, bubble.height / 2);
        // The sheet is made when the long press opens it.
        let route = null;
        tryVerify(() => (route = findChild(testCase.messageList(page), "message-actions-sheet-route")) !== null
            && route.opened, 5000);
        mouseRelease(bubble, 40, bubble.height / 2);
        ChatScreensRig.saveWindowScreenshot(page, "message-actions-sheet-600");
        const sheet = findChild(route.contentItem, "message-actions-sheet");
        verify(findChild(sheet, "message-menu-edit").visible === false);
        // The keyboard is in the sheet too, without a focus ring the pointer did not ask for.
        const first = findChild(sheet, "quick-reaction-👍");
        verify(first.activeFocus, "the sheet's first control has the keyboard");
        verify(!first.visualFocus, "no focus ring after a long press");
        mouseClick(findChild(sheet, "message-menu-reply"));
        tryVerify(() => !route.visible);
        compare(testCase.messageList(page).host.replyQuote.messageId, entry.messageId);
        compare(testCase.messageList(page).host.replyQuote.text, "That explains the full reloads.");
    }

    function test_read_by_data() {
        return [
            {tag: "readers", prepare: "", sent: false, expected: "1 person read this message", list: true},
            {tag: "nobody yet", prepare: "", sent: true, expected: "Nobody has read this message yet."},
            {tag: "disabled", prepare: "threshold", sent: false,
                expected: "Read receipts are disabled for this channel."},
            {tag: "failure", prepare: "failure", sent: false, expected: "Could not load who has read this."},
        ];
    }

    function test_read_by(data) {
        const page = testCase.openConversation("dm-ada-bo");
        if (data.prepare === "threshold")
            ChatScreensRig.setReadReceiptThreshold(1);
        if (data.prepare === "failure")
            ChatScreensRig.scriptReadBy(500, 0);
        let entry = testCase.entryWithText(page, "I'll write it up after lunch.");
        if (data.sent) {
            entry = testCase.sendFromAda(page, "Fresh off the press");
            tryVerify(() => testCase.entryWithText(page, "Fresh off the press").model.delivery === 1, 5000);
            entry = testCase.entryWithText(page, "Fresh off the press");
        }
        testCase.choose(testCase.openMore(page, entry), "message-menu-read-by");
        const route = findChild(testCase.messageList(page), "read-by-route");
        tryVerify(() => route.opened, 5000);
        const dialog = findChild(route.contentItem, "read-by-dialog");
        const text = data.list ? findChild(dialog, "read-by-count").text : findChild(dialog, "read-by-message").text;
        compare(text, data.expected);
        if (data.list)
            tryVerify(() => findChild(dialog, "read-by-u-bo") !== null);
        ChatScreensRig.saveWindowScreenshot(page, "message-read-by-" + data.tag.replace(/ /g, "-"));
        mouseClick(findChild(dialog, "read-by-close"));
        tryVerify(() => !route.visible);
    }

    function test_read_by_after_leaving_the_conversation_shows_nothing() {
        const page = testCase.openConversation("dm-ada-bo");
        ChatScreensRig.scriptReadBy(200, 1500);
        testCase.choose(testCase.openMore(page, testCase.entryWithText(page, "I'll write it up after lunch.")),
            "message-menu-read-by");
        tryVerify(() => ChatScreensRig.requestsTo("GET", "/read-by") === 1, 5000);
        ChatScreensRig.go("/chat/c-general");
        tryVerify(() => page.cubit.state.selectedId === "c-general", 5000);
        // Until the late answer has been sent and whatever it causes has happened.
        tryVerify(() => ChatScreensRig.answersDueTo("/read-by") === 1, 10000);
        verify(ChatScreensRig.roundTrip());
        // Never opened, so never made; or made by an earlier opening and closed.
        const route = findChild(testCase.messageList(page), "read-by-route");
        verify(route === null || !route.visible);
    }

    function test_first_messages_on_their_way_data() {
        return testCase.test_screenshots_data();
    }

    // A conversation opened for the first time shows a spinner until its messages come, then
    // the messages alone.
    function test_first_messages_on_their_way(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation("c-general", data.width);
        ChatScreensRig.slowAnswers(700);
        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo", 5000);
        const list = testCase.messageList(page);
        const spinner = findChild(list, "chat-messages-loading");
        tryVerify(() => spinner.visible, 5000);
        compare(list.count, 0);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-list-" + data.width + "-" + (data.dark ? "dark" : "light")
            + "-first-messages-coming");
        tryVerify(() => list.count > 0, 5000);
        verify(!spinner.visible);
        ChatScreensRig.slowAnswers(0);
        // Back to a conversation already shown: its messages stay while they are fetched again.
        ChatScreensRig.slowAnswers(700);
        ChatScreensRig.go("/chat/c-general");
        tryVerify(() => page.cubit.state.selectedId === "c-general" && list.count > 0, 5000);
        verify(!page.cubit.state.selectedLoading);
        verify(!spinner.visible);
        ChatScreensRig.slowAnswers(0);
    }

    function test_opens_on_the_newest_or_first_unread_data() {
        return [
            {tag: "answered at once", delay: 0},
            {tag: "on a slow link", delay: 700},
        ];
    }

    // Whatever the list showed before, a conversation opens on its newest message, or on its
    // first unread one (the divider) when the newest end does not show it; also when its
    // messages come late, the first time it opens and again later.
    function test_opens_on_the_newest_or_first_unread(data) {
        const page = testCase.openConversation("c-release-train", 1280, 360);
        const list = testCase.messageList(page);
        const scrollUp = () => {
            list.positionViewAtEnd();
            ChatScreensRig.renderFrame(list);
            verify(!testCase.rowInView(list, 0, false), "scrolled up: " + testCase.where(list, 0) + " " + list.contentY);
        };
        const opens = (id, unread) => {
            ChatScreensRig.go("/chat/" + id);
            tryVerify(() => page.cubit.state.selectedId === id && list.count > 0
                      && !page.cubit.state.selectedLoading && ChatScreensRig.nothingInFlight(), 10000);
            verify(ChatScreensRig.roundTrip());
            ChatScreensRig.renderFrame(list);
            const divider = list.thread.rowOf(list.thread.dividerBeforeId);
            if (unread !== null)
                compare(divider >= 0, unread, id + " has unread messages");
            if (divider >= 0) {
                // The first unread message, wholly in view; the newest too when both fit. When
                // the newest end does not show it, the first unread stands exactly at the view's
                // top, however late the conversation's answers (banners, names) come.
                tryVerify(() => {
                    const entry = list.itemAtIndex(divider);
                    return entry !== null && entry.y + entry.height > list.contentY + entry.height / 2
                        && entry.y < list.contentY + list.height;
                }, 5000, id + " opens on its first unread: " + testCase.where(list, divider));
                const entry = list.itemAtIndex(divider);
                const atNewestEnd = Math.abs(list.contentY - list.newestEndY()) <= 1;
                verify(atNewestEnd || Math.abs(entry.y - list.contentY) <= 1,
                       id + " opens exactly on its first unread: " + testCase.where(list, divider));
                const newestFits = list.itemAtIndex(0) !== null
                    && list.itemAtIndex(0).y + list.itemAtIndex(0).height - list.itemAtIndex(divider).y <= list.height;
                verify(!newestFits || testCase.rowInView(list, 0, true));
            } else {
                tryVerify(() => testCase.rowInView(list, 0, true), 5000,
                          id + " opens on its newest message: " + testCase.where(list, 0));
            }
        };
        // The first conversation's other reads (members, lobby, draft, reactions) may still be on
        // their way, and the list keeps to where it opens until they are in: moved only after.
        tryVerify(() => ChatScreensRig.nothingInFlight(), 10000);
        verify(ChatScreensRig.roundTrip());
        ChatScreensRig.renderFrame(list);
        scrollUp();
        ChatScreensRig.slowAnswers(data.delay);
        // More unread messages than the view shows, then one, then none (shown before, asked again).
        opens("c-general", true);
        scrollUp();
        opens("c-design-review", null);
        scrollUp();
        opens("c-release-train", false);
        ChatScreensRig.slowAnswers(0);
        // The member moves the list while the messages are on their way: it stays where they put it.
        scrollUp();
        ChatScreensRig.slowAnswers(700);
        ChatScreensRig.go("/chat/c-general");
        tryVerify(() => page.cubit.state.selectedId === "c-general" && list.count > 0, 5000);
        ChatScreensRig.renderFrame(list);
        // In the margin beside the messages, where a drag moves the list rather than selects.
        mouseDrag(list, 8, list.height / 3, 0, list.height / 3);
        tryVerify(() => !list.moving, 5000);
        const moved = list.contentY;
        tryVerify(() => !page.cubit.state.selectedLoading && ChatScreensRig.nothingInFlight(), 10000);
        verify(ChatScreensRig.roundTrip());
        ChatScreensRig.renderFrame(list);
        fuzzyCompare(list.contentY, moved, 1);
        ChatScreensRig.slowAnswers(0);
    }

    // The row of the list's entry that holds `item`, or -1 when it stands outside the entries.
    function rowHolding(list, item) {
        for (let at = item; at !== null; at = at.parent) {
            if (at.parent === list.contentItem)
                return at.index !== undefined ? at.index : -1;
        }
        return -1;
    }

    function test_tab_walks_the_messages_in_reading_order_data() {
        return [
            {tag: "Tab from the list", forward: true},
            {tag: "Shift+Tab from the composer", forward: false},
        ];
    }

    // Tab and Shift+Tab walk the controls of the messages in reading order, top to bottom, each
    // one scrolled into view as it takes the keyboard; going up, the walk reaches messages that
    // were out of sight, up to the oldest.
    function test_tab_walks_the_messages_in_reading_order(data) {
        // Every message of the conversation carries a reaction: an add-reaction chip too.
        let page = testCase.openConversation("c-general", 1280, 360);
        let list = testCase.messageList(page);
        for (let row = 0; row < list.count; ++row) {
            const id = list.thread.actionableIdAt(row);
            if (id !== "")
                ChatScreensRig.addReaction(id, "🎉", "u-bo");
        }
        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo" && list.count > 0, 5000);
        ChatScreensRig.go("/chat/c-general");
        tryVerify(() => page.cubit.state.selectedId === "c-general" && list.count > 0
                  && !page.cubit.state.selectedLoading && ChatScreensRig.nothingInFlight(), 10000);
        verify(ChatScreensRig.roundTrip());
        ChatScreensRig.renderFrame(page);
        const oldest = list.count - 1;
        let withReactions = 0;
        for (let row = 0; row < list.count; ++row)
            withReactions += list.thread.actionableIdAt(row) !== "" ? 1 : 0;
        list.showNewest();
        ChatScreensRig.renderFrame(page);
        verify(testCase.rowInView(list, 0, true));
        verify(list.itemAtIndex(oldest) === null || !testCase.rowInView(list, oldest, false),
               "the oldest message starts out of sight");

        if (data.forward)
            list.forceActiveFocus();
        else
            findChild(page, "chat-composer-editor").forceActiveFocus();
        const rows = [];
        let last = page.Window.activeFocusItem;
        for (let step = 0; step < 4 * list.count + 8; ++step) {
            if (data.forward)
                keyClick(Qt.Key_Tab);
            else
                keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            const focused = page.Window.activeFocusItem;
            verify(focused !== null && focused !== last, "Tab " + (step + 1) + " moved the keyboard");
            last = focused;
            const row = testCase.rowHolding(list, focused);
            if (row < 0)
                break;
            ChatScreensRig.renderFrame(list);
            const box = focused.mapToItem(list, 0, 0, focused.width, focused.height);
            verify(box.y >= 0 && box.y + box.height <= list.height,
                   "step " + (step + 1) + ", row " + row + ": in view at " + JSON.stringify(box));
            rows.push(row);
        }
        verify(rows.length > 0, "the walk went through the messages");
        for (let i = 1; i < rows.length; ++i) {
            // Bottom to top: reading down is going to lower rows.
            verify(data.forward ? rows[i] <= rows[i - 1] : rows[i] >= rows[i - 1],
                   "reading order: rows " + JSON.stringify(rows));
        }
        compare(rows[data.forward ? rows.length - 1 : 0], 0, "the newest message's controls are reached");
        if (!data.forward) {
            compare(rows[rows.length - 1], oldest, "up to the oldest message");
            compare(new Set(rows).size, withReactions, "every message's controls: " + JSON.stringify(rows));
        }
    }

    function test_image_caption_follows_its_script_data() {
        return [
            {tag: "Arabic", name: "مخطط المشروع.png", alignment: Text.AlignRight},
            {tag: "Latin", name: "plan.png", alignment: Text.AlignLeft},
        ];
    }

    // An image's caption reads from the edge its script starts at, as message texts do: an
    // Arabic name stands at the right.
    function test_image_caption_follows_its_script(data) {
        const id = ChatScreensRig.addFiles("dm-ada-bo", "u-bo", "", [{name: data.name, mime: "image/png", sizeBytes: 2048}]);
        const page = testCase.openConversation("dm-ada-bo", 900);
        const entry = testCase.entryOf(page, id);
        verify(entry !== null);
        const caption = findChild(entry, "attachment-caption");
        verify(caption !== null);
        compare(caption.effectiveHorizontalAlignment, data.alignment);
        ChatScreensRig.renderFrame(page);
        const box = caption.mapToItem(entry, 0, 0, caption.width, caption.height);
        const painted = data.alignment === Text.AlignRight ? box.x + box.width - caption.contentWidth : box.x;
        const thumbnail = findChild(entry, "attachment-thumbnail");
        const frame = thumbnail.mapToItem(entry, 0, 0, thumbnail.width, thumbnail.height);
        if (data.alignment === Text.AlignRight)
            verify(painted + caption.contentWidth >= frame.x + frame.width - 12, "at the right edge");
        else
            verify(painted <= frame.x + 40, "at the left edge, after the icon");
    }

    // Where the entry of `row` stands against the list's view, for failure messages.
    function where(list, row) {
        const entry = list.itemAtIndex(row);
        return entry === null ? "row " + row + " not built"
            : "row " + row + " at " + (entry.y - list.contentY) + ", " + entry.height + " high, in a view "
              + list.height + " high";
    }

    // True when the entry of `row` stands in the list's viewport: whole (`whole`), or its top.
    function rowInView(list, row, whole) {
        const entry = list.itemAtIndex(row);
        if (entry === null)
            return false;
        const top = entry.y - list.contentY;
        return top >= -1 && (whole ? top + entry.height <= list.height + 1 : top < list.height);
    }

    // A message sent by a slash command comes into view as any sent message does.
    function test_command_message_scrolled_into_view() {
        const page = testCase.openConversation("c-release-train", 1280, 360);
        const list = testCase.messageList(page);
        list.positionViewAtEnd();
        ChatScreensRig.renderFrame(page);
        const field = findChild(page, "chat-composer-editor");
        field.forceActiveFocus();
        for (const character of "/shrug sure")
            keyClick(character);
        keyClick(Qt.Key_Return);
        tryVerify(() => list.count > 0 && list.itemAtIndex(0) !== null
                  && list.itemAtIndex(0).model.text === "sure ¯\\_(ツ)_/¯", 5000);
        tryVerify(() => testCase.rowInView(list, 0, true), 5000);
    }

    function test_hover_bar_clear_of_the_text_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const mine of [false, true]) {
                for (const text of ["Ok", "A longer line that the bar would sit on, with a few more words to it"])
                    rows.push({tag: width + (mine ? " mine " : " theirs ") + text.length, width: width, mine: mine, text: text});
            }
        }
        return rows;
    }

    // The hover bar keeps to the message's top right without covering its text: beside a short
    // bubble, not at the list's far edge; it stays while the pointer goes onto it, and its
    // buttons take their clicks.
    function test_hover_bar_clear_of_the_text(data) {
        ChatScreensRig.setDark(data.width === 900);
        const page = testCase.openConversation("dm-ada-bo", data.width);
        const list = testCase.messageList(page);
        if (data.mine)
            page.cubit.send(data.text);
        else
            ChatScreensRig.postAs("u-bo", "dm-ada-bo", data.text);
        tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).model.text === data.text
                  && list.itemAtIndex(0).model.delivery === 1, 5000);
        list.positionViewAtBeginning();
        ChatScreensRig.renderFrame(page);
        const entry = list.itemAtIndex(0);
        const bubble = testCase.bubbleOf(entry);
        const text = findChild(bubble, "message-text");
        mouseMove(text, text.width / 2, text.height / 2);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        const bar = findChild(bubble, "message-hover-actions");
        const barBox = bar.mapToItem(list, 0, 0, bar.width, bar.height);
        const textBox = text.mapToItem(list, 0, 0, text.width, text.height);
        const bodyItem = findChild(bubble, "message-body");
        const body = bodyItem.mapToItem(list, 0, 0, bodyItem.width, bodyItem.height);
        verify(barBox.y >= 0 && barBox.y + barBox.height <= list.height, "the bar stands in the list's view");
        const beside = data.mine ? barBox.x + barBox.width <= body.x : barBox.x >= body.x + body.width;
        // A short bubble leaves room: the bar stands beside it, not at the far edge, and covers
        // none of its text. A bubble as wide as the entry allows leaves the bar its corner.
        if (data.text === "Ok")
            verify(beside, "beside a short bubble: " + JSON.stringify(barBox) + " " + JSON.stringify(body));
        if (beside) {
            const apart = barBox.x >= textBox.x + textBox.width || barBox.x + barBox.width <= textBox.x
                || barBox.y >= textBox.y + textBox.height || barBox.y + barBox.height <= textBox.y;
            verify(apart, "the bar " + JSON.stringify(barBox) + " covers the text " + JSON.stringify(textBox));
            verify(data.mine ? body.x - (barBox.x + barBox.width) <= 16 : barBox.x - (body.x + body.width) <= 16,
                   "beside the bubble, not at the far edge");
        } else {
            const corner = bubble.mapToItem(list, bubble.width, 0);
            fuzzyCompare(barBox.x + barBox.width, corner.x, 1);
            // A bubble as wide as the entry allows: the bar over its top edge, its text clear.
            verify(barBox.y + barBox.height <= textBox.y,
                   "the bar " + JSON.stringify(barBox) + " covers the text's first line " + JSON.stringify(textBox));
        }
        // Nor the header's time above it (at the right end of mine, under the bar's corner).
        const header = findChild(bubble, "message-header");
        if (header.visible) {
            const time = findChild(bubble, "message-time");
            const timeBox = time.mapToItem(list, 0, 0, time.width, time.height);
            const clear = barBox.x >= timeBox.x + timeBox.width || barBox.x + barBox.width <= timeBox.x
                || barBox.y >= timeBox.y + timeBox.height || barBox.y + barBox.height <= timeBox.y;
            verify(clear, "the bar " + JSON.stringify(barBox) + " covers the time " + JSON.stringify(timeBox));
        }
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-hover-" + data.tag.replace(/ /g, "-"));

        mouseMove(bar, bar.width - 10, bar.height / 2);
        ChatScreensRig.renderFrame(page);
        verify(findChild(bubble, "message-hover-actions") !== null, "the bar stays under the pointer");
        mouseClick(findChild(bar, "hover-more"));
        const menu = findChild(list, "message-more-menu");
        tryVerify(() => menu.opened);
        menu.close();
        tryVerify(() => !menu.visible);
        mouseMove(text, text.width / 2, text.height / 2);
        tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
        mouseClick(findChild(findChild(bubble, "message-hover-actions"), "hover-reply"));
        tryVerify(() => page.cubit !== null && findChild(page, "composer-reply") !== null
                  && findChild(page, "composer-reply").visible, 5000);
    }

    function test_hover_bar_buttons_take_their_clicks_data() {
        return [
            {tag: "no thread open", thread: false},
            {tag: "a thread open", thread: true},
        ];
    }

    // Every button of the bar takes its click wherever the message stands in the view (at its
    // top or bottom edge), with a thread panel narrowing the list or not.
    function test_hover_bar_buttons_take_their_clicks(data) {
        const page = testCase.openConversation("dm-ada-bo", 1280, 600);
        const list = testCase.messageList(page);
        const question = "Also: can you review my PR on the send queue?";
        if (data.thread) {
            const rootId = testCase.entryWithText(page, question).messageId;
            testCase.choose(testCase.openMore(page, testCase.entryOf(page, rootId)), "message-menu-reply-in-thread");
            tryVerify(() => findChild(page, "thread-panel-" + rootId) !== null
                      && findChild(page, "thread-panel-" + rootId).visible, 5000);
            ChatScreensRig.renderFrame(page);
        }
        for (const text of [question, "That explains the full reloads.", "I'll write it up after lunch."]) {
            const row = list.thread.rowOf(testCase.entryWithText(page, text).messageId);
            for (const edge of ["top", "bottom"]) {
                const tag = text + " at the view's " + edge;
                // Bottom to top: the list's end is its top.
                list.positionViewAtIndex(row, edge === "top" ? ListView.End : ListView.Beginning);
                ChatScreensRig.renderFrame(list);
                verify(testCase.rowInView(list, row, true), tag);
                const bubble = testCase.bubbleOf(list.itemAtIndex(row));
                mouseMove(bubble, bubble.width / 2, 10);
                tryVerify(() => findChild(bubble, "message-hover-actions") !== null, 5000, tag);
                const bar = findChild(bubble, "message-hover-actions");
                const box = bar.mapToItem(list, 0, 0, bar.width, bar.height);
                verify(box.y >= 0 && box.y + box.height <= list.height, tag + ": the bar stands in the view");
                mouseClick(findChild(bar, "hover-more"));
                const menu = findChild(list, "message-more-menu");
                tryVerify(() => menu.opened, 5000, tag + ": More opens the menu");
                menu.close();
                tryVerify(() => !menu.visible);
                mouseMove(bubble, bubble.width / 2, 10);
                tryVerify(() => findChild(bubble, "message-hover-actions") !== null, 5000, tag);
                mouseClick(findChild(findChild(bubble, "message-hover-actions"), "hover-add-reaction"));
                const picker = findChild(list, "quick-reaction-menu");
                tryVerify(() => picker.opened, 5000, tag + ": Add reaction opens the picker");
                picker.close();
                tryVerify(() => !picker.visible);
            }
        }
        mouseMove(list, list.width / 2, 1);
        ChatScreensRig.saveWindowScreenshot(page, "message-hover-" + (data.thread ? "thread-open" : "no-thread"));
    }

    function test_own_message_orders_reactions_and_files_as_others_data() {
        return [
            {tag: "600", width: 600, dark: false},
            {tag: "1280 dark", width: 1280, dark: true},
        ];
    }

    // Reactions and files read in the message's order, mine as much as anyone's; mine still end
    // at the right edge.
    function test_own_message_orders_reactions_and_files_as_others(data) {
        ChatScreensRig.setDark(data.dark);
        const files = [{name: "first-notes.pdf", mime: "application/pdf", sizeBytes: 1200},
                       {name: "second-plan.txt", mime: "text/plain", sizeBytes: 300}];
        const ids = {theirs: ChatScreensRig.addFiles("dm-ada-bo", "u-bo", "Two files from Bo", files),
                     mine: ChatScreensRig.addFiles("dm-ada-bo", "u-ada", "Two files from Ada", files)};
        for (const id of [ids.theirs, ids.mine]) {
            for (const emoji of ["👍", "🎉", "👀"])
                ChatScreensRig.addReaction(id, emoji, "u-cy");
        }
        const page = testCase.openConversation("dm-ada-bo", data.width);
        for (const side of ["theirs", "mine"]) {
            const entry = testCase.entryOf(page, ids[side]);
            tryVerify(() => entry.model.reactions.length === 3 && entry.model.attachments.length === 2, 5000);
            ChatScreensRig.renderFrame(page);
            const bubble = testCase.bubbleOf(entry);
            const reactions = entry.model.reactions.map(r => findChild(bubble, "reaction-" + r.emoji));
            const attachments = entry.model.attachments.map(a => findChild(bubble, "attachment-" + ids[side] + "-" + a.fileRef));
            for (const items of [reactions, attachments]) {
                for (let i = 0; i + 1 < items.length; ++i) {
                    const here = items[i].mapToItem(bubble, 0, 0);
                    const next = items[i + 1].mapToItem(bubble, 0, 0);
                    verify(here.y === next.y ? here.x < next.x : here.y < next.y,
                           side + ": " + items[i].objectName + " before " + items[i + 1].objectName);
                }
            }
            if (side === "mine") {
                // Still at the right edge, as the bubble.
                for (const name of ["message-reactions", "message-attachments"]) {
                    const flow = findChild(bubble, name);
                    fuzzyCompare(flow.mapToItem(bubble, flow.width, 0).x, bubble.width, 1);
                }
            }
        }
        ChatScreensRig.saveScreenshot(page, "message-order-" + data.tag.replace(/ /g, "-"));
    }

    function test_very_long_message_shows_in_parts_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // A colleague's very long message arrives and shows in parts, made only near what the list
    // shows. Scrolled through from its end to its start, every part shows in its turn, the parts
    // in view always cover it without gaps or overlaps, and together they read the whole text;
    // each part selects and copies on its own, and "Copy" takes the whole text.
    function test_very_long_message_shows_in_parts(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation("dm-ada-bo", data.width);
        const list = testCase.messageList(page);
        const paragraphs = [];
        for (let n = 1, length = 0; length < 100000; ++n) {
            paragraphs.push("Paragraph " + n + ": the rollout notes go on, with **what changed**, what we measured "
                + "and what we will look at next week before anyone calls it done.");
            length += paragraphs[paragraphs.length - 1].length + 1;
        }
        const text = paragraphs.join("\n");
        ChatScreensRig.postAs("u-bo", "dm-ada-bo", text);
        tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).model.text === text, 10000);
        const bubble = testCase.bubbleOf(list.itemAtIndex(0));
        const shown = findChild(bubble, "message-text");
        const count = shown.layout.partCount;
        verify(count > 40, count);
        const plain = text.replace(/\*\*/g, "");
        compare(shown.layout.shownText.length, plain.length);
        compare(shown.layout.shownText, plain);

        const name = "message-list-" + data.width + "-" + (data.dark ? "dark" : "light") + "-very-long";
        const texts = [];
        for (let step = 0; ; ++step) {
            tryVerify(() => testCase.partsCoverView(list, shown), 10000, "the parts in view at step " + step);
            ChatScreensRig.renderFrame(page);
            verify(shown.partsShown < count / 2, shown.partsShown + " parts made of " + count);
            for (const editor of testCase.editorsOf(shown)) {
                verify(editor.length <= 2000, editor.length);
                texts[editor.parent.part] = editor.getText(0, editor.length).replace(/[\u2028\u2029]/g, "\n");
            }
            if (step === 0)
                ChatScreensRig.saveScreenshot(page, name + "-end");
            else if (step === 20)
                ChatScreensRig.saveScreenshot(page, name + "-middle");
            if (shown.mapToItem(list, 0, 0).y >= 0)
                break;
            verify(step < 500, "the message's start comes into view");
            list.contentY -= list.height / 2;
        }
        ChatScreensRig.saveScreenshot(page, name + "-start");
        for (let part = 0; part < count; ++part)
            verify(texts[part] !== undefined, "part " + part + " was shown");
        // Each part ends where a line did.
        compare(texts.join("\n"), plain);

        // The last part selects on its own and copies what it shows.
        list.positionViewAtBeginning();
        tryVerify(() => testCase.partsCoverView(list, shown), 10000);
        ChatScreensRig.renderFrame(page);
        const last = testCase.editorsOf(shown).find(editor => editor.parent.part === count - 1);
        verify(last !== undefined);
        last.forceActiveFocus();
        last.selectAll();
        keyClick(Qt.Key_C, Qt.ControlModifier);
        compare(ChatScreensRig.clipboardText(), texts[count - 1]);
        verify(plain.endsWith("\n" + texts[count - 1]));
        // Scrolled far away while it has the keyboard, the part stays, with its selection.
        list.contentY -= 4 * list.height;
        tryVerify(() => testCase.partsCoverView(list, shown), 10000);
        ChatScreensRig.renderFrame(page);
        verify(testCase.editorsOf(shown).indexOf(last) >= 0);
        verify(last.mapToItem(list, 0, 0).y > 1.5 * list.height, "beyond the band where parts are made");
        compare(last.selectionEnd - last.selectionStart, last.length);
        list.positionViewAtBeginning();
        ChatScreensRig.renderFrame(page);
        // Without a selection, the menu's Copy takes the whole text.
        last.deselect();
        ChatScreensRig.setClipboardText("");
        mouseClick(last, 10, 5, Qt.RightButton);
        const menu = findChild(shown, "message-text-menu");
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "message-text-menu-copy"));
        tryVerify(() => !menu.visible);
        compare(ChatScreensRig.clipboardText(), plain);
    }

    function test_surfaces_screenshots_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // The design review's images of the list as this change leaves it: the hover bar beside a
    // short bubble and above a wide one, reactions and files in order on both sides, and a long
    // message in parts.
    function test_surfaces_screenshots(data) {
        ChatScreensRig.setDark(data.dark);
        const files = [{name: "first-notes.pdf", mime: "application/pdf", sizeBytes: 1200},
                       {name: "second-plan.txt", mime: "text/plain", sizeBytes: 300}];
        const theirs = ChatScreensRig.addFiles("dm-ada-bo", "u-bo", "Two files from Bo", files);
        const mine = ChatScreensRig.addFiles("dm-ada-bo", "u-ada", "Two files from Ada", files);
        for (const id of [theirs, mine]) {
            for (const emoji of ["👍", "🎉", "👀"])
                ChatScreensRig.addReaction(id, emoji, "u-cy");
        }
        const page = testCase.openConversation("dm-ada-bo", data.width);
        const list = testCase.messageList(page);
        const name = "message-surfaces-" + data.width + "-" + (data.dark ? "dark" : "light");
        for (const text of ["Ok", "A longer line that the bar would sit on, with a few more words to it, and then some more"]) {
            ChatScreensRig.postAs("u-bo", "dm-ada-bo", text);
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).model.text === text, 5000);
            list.positionViewAtBeginning();
            ChatScreensRig.renderFrame(page);
            const bubble = testCase.bubbleOf(list.itemAtIndex(0));
            mouseMove(bubble, 60, bubble.height - 10);
            tryVerify(() => findChild(bubble, "message-hover-actions") !== null);
            ChatScreensRig.renderFrame(page);
            ChatScreensRig.saveScreenshot(page, name + "-hover-" + text.length);
        }
        mouseMove(page, 1, 1);
        list.positionViewAtIndex(list.thread.rowOf(mine), ListView.Center);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, name + "-order");

        const paragraphs = [];
        for (let n = 1; n <= 60; ++n)
            paragraphs.push("Paragraph " + n + ": the rollout notes go on, with **what changed**, what we measured "
                + "and what we will look at next week.");
        ChatScreensRig.postAs("u-bo", "dm-ada-bo", paragraphs.join("\n"));
        tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).model.text === paragraphs.join("\n"), 5000);
        const shown = findChild(testCase.bubbleOf(list.itemAtIndex(0)), "message-text");
        verify(shown.layout.partCount > 1);
        list.positionViewAtBeginning();
        tryVerify(() => testCase.partsCoverView(list, shown), 10000);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, name + "-long");
    }

    // The parts of message text `shown` that are made cover what `list` shows of it, one under
    // the other without gaps or overlaps.
    function partsCoverView(list, shown) {
        const top = Math.max(0, list.mapToItem(shown, 0, 0).y);
        const bottom = Math.min(shown.height, list.mapToItem(shown, 0, list.height).y);
        const spans = testCase.editorsOf(shown).map(editor => {
            const at = editor.mapToItem(shown, 0, 0).y;
            return {top: at, bottom: at + editor.height};
        }).sort((a, b) => a.top - b.top);
        let reached = top;
        for (let i = 0; i < spans.length; ++i) {
            if (i > 0 && Math.abs(spans[i].top - spans[i - 1].bottom) > 1 && spans[i].top < bottom
                    && spans[i - 1].bottom > top)
                return false;
            if (spans[i].top <= reached + 1)
                reached = Math.max(reached, spans[i].bottom);
        }
        return top >= bottom || reached >= bottom - 1;
    }

    // The text edits of a message text's parts, in order.
    function editorsOf(item) {
        const found = [];
        const walk = node => {
            if (node.objectName === "message-text-editor")
                found.push(node);
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i]);
        };
        walk(item);
        return found;
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // A conversation with a system line, runs, a reply, reactions, an urgent and an important
    // message, an edited one, a failed send, a pending one and a file; the design review's images.
    function test_screenshots(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation("c-general", data.width);
        const palette = data.dark ? "dark" : "light";
        const welcome = testCase.entryWithText(page, "Welcome Lou! Lou joins the platform team from today.");
        page.cubit.send("Urgent: the build is red", "", 2);
        page.cubit.send("Heads-up: moving the standup", welcome.messageId, 1);
        // Both are sent before the service starts refusing: only the next one fails.
        for (const text of ["Urgent: the build is red", "Heads-up: moving the standup"]) {
            tryVerify(() => {
                const entry = testCase.entryWithText(page, text);
                return entry !== null && entry.model.delivery === 1;
            }, 5000);
        }
        ChatScreensRig.refuseSendsWith("SOMETHING_ELSE");
        page.cubit.send("This one could not be sent");
        tryVerify(() => {
            const failed = testCase.entryWithText(page, "This one could not be sent");
            return failed !== null && failed.model.delivery === 2;
        }, 5000);
        ChatScreensRig.refuseSendsWith("");
        testCase.messageList(page).positionViewAtBeginning();
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-list-" + data.width + "-" + palette + "-general");

        ChatScreensRig.go("/chat/c-design-review");
        tryVerify(() => page.cubit.state.selectedId === "c-design-review", 5000);
        tryVerify(() => testCase.messageList(page).count > 3, 5000);
        const image = testCase.entryWithText(page, "Looks great. The unread badge feels a bit heavy in dark mode.");
        testCase.messageList(page).positionViewAtIndex(Math.max(0, testCase.messageList(page).thread.rowOf(image.messageId) - 1),
            ListView.Center);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-list-" + data.width + "-" + palette + "-images");

        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo", 5000);
        tryVerify(() => testCase.messageList(page).count > 3, 5000);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-list-" + data.width + "-" + palette + "-direct");
    }
}
