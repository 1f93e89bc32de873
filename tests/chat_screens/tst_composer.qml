import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The composer over the real container and the stand-in, signed in as Ada: Enter and
// Shift+Enter, the length limit, mentions, slash commands, custom emojis, the scheduled
// messages dialog and the composer's look at phone and desktop widths.
TestCase {
    id: testCase

    name: "Composer"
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

    // The page on `conversationId`, its composer's field holding the keyboard.
    function openConversation(width, conversationId) {
        ChatScreensRig.go("/chat/" + conversationId);
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.cubit.state.selectedId === conversationId
                  && page.cubit.messages.rowCount() > 0, 5000);
        const editor = testCase.editor(page);
        tryVerify(() => editor.visible);
        editor.forceActiveFocus();
        ChatScreensRig.renderFrame(page);
        return page;
    }

    function editor(page) {
        return findChild(page, "chat-composer-editor");
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    // The window's content, popups included: delegates inside a popup are found only there.
    function overlay(page) {
        return page.Window.contentItem;
    }

    // The ids of the rows the scheduled messages dialog shows. A row taken out of the list may
    // linger as an object until its deletion runs, so ask the list, not the object tree.
    function shownScheduled(dialogs) {
        const rows = findChild(dialogs, "scheduled-rows");
        const ids = [];
        for (let i = 0; rows !== null && i < rows.count; ++i)
            ids.push(rows.itemAt(i).modelData.id);
        return ids;
    }

    // Opens the composer's More menu and chooses `entry`.
    function chooseMore(page, entry) {
        mouseClick(findChild(page, "composer-more"));
        const menu = findChild(testCase.overlay(page), "composer-more-menu");
        tryVerify(() => menu.opened);
        const item = findChild(menu, entry);
        verify(item !== null && item.visible, entry);
        mouseClick(item);
        tryVerify(() => !menu.visible);
    }

    function sentTexts() {
        return ChatScreensRig.requestsTo("POST", "/messages");
    }

    function test_enter_sends_and_shift_enter_breaks_the_line() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const field = testCase.editor(page);
        testCase.typeText("first line");
        keyClick(Qt.Key_Return, Qt.ShiftModifier);
        testCase.typeText("second");
        compare(field.text, "first line\nsecond");
        compare(testCase.sentTexts(), 0);

        keyClick(Qt.Key_Return);
        compare(field.text, "");
        verify(field.activeFocus, "the field keeps the keyboard after a send");
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/messages").body.body, "first line\nsecond");
    }

    // Typing is told on the live link; someone else typing shows under the messages.
    function test_typing_both_ways() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const line = findChild(page, "typing-indicator");
        verify(!line.visible);
        tryVerify(() => ChatScreensRig.pushTyping("dm-ada-bo", "u-bo"), 5000);
        tryCompare(line, "text", "Bo Marsh is typing…", 5000);
        verify(line.visible);

        const before = ChatScreensRig.typingFramesFor("dm-ada-bo");
        testCase.typeText("h");
        tryVerify(() => ChatScreensRig.typingFramesFor("dm-ada-bo") === before + 1, 5000);
    }

    // Ctrl+B and Ctrl+I wrap the selection or leave the caret between the markers; the format
    // menu does the same; Ctrl+V with nothing to paste changes nothing.
    function test_format_keys_and_menu() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const field = testCase.editor(page);
        testCase.typeText("ship it");
        field.select(5, 7);
        keyClick(Qt.Key_B, Qt.ControlModifier);
        compare(field.text, "ship **it**");
        compare(field.cursorPosition, 11);
        keyClick(Qt.Key_I, Qt.ControlModifier);
        testCase.typeText("now");
        compare(field.text, "ship **it***now*");
        ChatScreensRig.setClipboardText("");
        keyClick(Qt.Key_V, Qt.ControlModifier);
        compare(field.text, "ship **it***now*");

        field.selectAll();
        mouseClick(findChild(page, "composer-format"));
        const menu = findChild(testCase.overlay(page), "composer-format-menu");
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "format-strike"));
        tryVerify(() => !menu.visible);
        compare(field.text, "~~ship **it***now*~~");
    }

    // A priority picked goes with the next message only.
    function test_priority_for_the_next_message() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        mouseClick(findChild(page, "composer-priority"));
        const menu = findChild(testCase.overlay(page), "composer-priority-menu");
        tryVerify(() => menu.opened);
        tryVerify(() => findChild(testCase.overlay(page), "priority-2") !== null);
        mouseClick(findChild(testCase.overlay(page), "priority-2"));
        tryVerify(() => !menu.visible);
        compare(findChild(page, "chat-canvas").priority, 2);
        testCase.editor(page).forceActiveFocus();
        testCase.typeText("fire drill");
        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/messages").body.deliveryLevel, "URGENT");
        compare(findChild(page, "chat-canvas").priority, 0);
        testCase.typeText("all clear");
        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.sentTexts() === 2, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/messages").body.deliveryLevel, undefined);
    }

    function test_length_limit_data() {
        return [
            {tag: "7499 characters", length: 7499, counter: false, sends: true},
            {tag: "at the limit", length: 8000, counter: true, sends: true},
            {tag: "past the limit", length: 8001, counter: true, sends: false}
        ];
    }

    // The trimmed length decides: at most 8000 UTF-16 units go, and the counter shows from 7500.
    function test_length_limit(data) {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const composer = findChild(page, "chat-composer");
        const text = "x".repeat(data.length);
        composer.setText("  " + text + "  ");
        const counter = findChild(page, "composer-counter");
        compare(counter.visible, data.counter);
        if (data.counter) {
            compare(counter.text, data.length + " / 8000 characters");
            compare(Qt.colorEqual(counter.color, FluentTheme.colors.dangerForeground), !data.sends);
        }
        compare(findChild(page, "chat-composer-send").pressAction !== null, data.sends);
        const before = page.cubit.messages.rowCount();
        keyClick(Qt.Key_Return);
        if (data.sends) {
            compare(composer.text, "");
            tryVerify(() => testCase.sentTexts() === 1, 5000);
            compare(ChatScreensRig.lastRequest("POST", "/messages").body.body, text);
        } else {
            // Nothing was added to the conversation, and the text stays to be shortened.
            compare(page.cubit.messages.rowCount(), before);
            compare(composer.text, "  " + text + "  ");
        }
    }

    // A person picked in the mention picker goes to the service with the message.
    function test_mention_reaches_the_service() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        testCase.typeText("thanks ");
        testCase.chooseMore(page, "composer-more-mention");
        const picker = findChild(testCase.overlay(page), "mention-picker");
        tryVerify(() => picker.opened);
        // The service is asked only once something is typed.
        verify(findChild(picker, "mention-none").visible);
        testCase.typeText("bo");
        tryVerify(() => findChild(testCase.overlay(page), "mention-suggestion-bo.marsh") !== null, 5000);
        mouseClick(findChild(testCase.overlay(page), "mention-suggestion-bo.marsh"));
        tryVerify(() => !picker.visible);
        const field = testCase.editor(page);
        compare(field.text, "thanks @bo.marsh ");
        field.forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        const body = ChatScreensRig.lastRequest("POST", "/messages").body;
        compare(body.body, "thanks @bo.marsh");
        // The people mentioned are not passed on beside the text.
        verify(body.mentionedUserIds === undefined);
    }

    // The mention picker works from its search field: Up and Down mark a row, Enter picks the
    // marked one and sends nothing; Escape closes it and leaves the text as it was. Either way
    // the composer's field has the keyboard again.
    function test_mention_picker_from_the_keyboard() {
        const page = testCase.openConversation(1280, "g-offsite");
        const field = testCase.editor(page);
        testCase.typeText("see ");
        testCase.chooseMore(page, "composer-more-mention");
        let picker = findChild(testCase.overlay(page), "mention-picker");
        tryVerify(() => picker.opened);
        // Cy Young, Fay Lindqvist, Kit Adebayo and "Everyone here", in the service's order.
        testCase.typeText("y");
        tryVerify(() => picker.rowCount === 4, 5000);
        const row = token => findChild(testCase.overlay(page), "mention-suggestion-" + token);
        tryVerify(() => row("here") !== null);
        verify(row("cy.young").selected);
        for (let i = 0; i < 5; ++i)
            keyClick(Qt.Key_Down);
        verify(row("here").selected, "the mark stays on the last row");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        verify(row("fay.lindqvist").selected);
        verify(!row("cy.young").selected && !row("kit.adebayo").selected && !row("here").selected);
        keyClick(Qt.Key_Return);
        tryVerify(() => !picker.visible);
        compare(field.text, "see @fay.lindqvist ");
        tryVerify(() => field.activeFocus, 5000, "the field has the keyboard again");
        verify(ChatScreensRig.roundTrip());
        compare(testCase.sentTexts(), 0, "Enter picked; it sent nothing");

        testCase.chooseMore(page, "composer-more-mention");
        picker = findChild(testCase.overlay(page), "mention-picker");
        tryVerify(() => picker.opened);
        // A new opening starts from an empty search.
        compare(findChild(picker, "mention-search").text, "");
        testCase.typeText("cy");
        tryVerify(() => row("cy.young") !== null, 5000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !picker.visible);
        compare(field.text, "see @fay.lindqvist ");
        tryVerify(() => field.activeFocus, 5000);

        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/messages").body.body, "see @fay.lindqvist");
    }

    // Suggestions follow the command name; a command the service fails to run comes back into
    // the field, one it rewrites is posted.
    function test_slash_commands() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const field = testCase.editor(page);
        keyClick("/");
        const suggestions = findChild(page, "slash-suggestions");
        tryVerify(() => suggestions.rows.length === 4, 5000);
        testCase.typeText("SH");
        tryVerify(() => suggestions.visible && findChild(suggestions, "slash-shrug") !== null, 5000);
        compare(suggestions.rows.length, 1);
        mouseClick(findChild(suggestions, "slash-shrug"));
        compare(field.text, "/shrug ");
        verify(!suggestions.visible, "a space ends the suggestions");

        field.forceActiveFocus();
        field.cursorPosition = field.length;
        testCase.typeText("hello");
        ChatScreensRig.refuseNext("POST", "/api/v1/channels/:c/slash-commands", 500);
        keyClick(Qt.Key_Return);
        compare(field.text, "");
        tryCompare(field, "text", "/shrug hello", 5000);
        tryCompare(findChild(page, "chat-snack-bar-text"), "text", "The command couldn't run.", 5000);
        compare(testCase.sentTexts(), 0);

        field.forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        compare(ChatScreensRig.lastRequest("POST", "/messages").body.body, "hello ¯\\_(ツ)_/¯");
    }

    // The workspace's emojis come with their pictures, asked for with the member's token on the
    // service's own (loopback) origin; picking one writes its code.
    function test_custom_emoji_from_its_image() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        mouseClick(findChild(page, "composer-emoji"));
        const menu = findChild(testCase.overlay(page), "composer-custom-emoji-menu");
        tryVerify(() => menu.opened);
        tryVerify(() => findChild(testCase.overlay(page), "custom-emoji-shipit") !== null, 5000);
        const image = findChild(findChild(testCase.overlay(page), "custom-emoji-shipit"), "custom-emoji-image-shipit");
        tryVerify(() => image.loaded, 5000);
        verify(image.showsImage);
        const fetched = ChatScreensRig.lastRequest("GET", "/image");
        verify(fetched.authorization.startsWith("Bearer "), "the stand-in is the service's own origin");
        ChatScreensRig.saveWindowScreenshot(page, "composer-1280-light-custom-emojis");
        mouseClick(findChild(testCase.overlay(page), "custom-emoji-shipit"));
        tryVerify(() => !menu.visible);
        compare(testCase.editor(page).text, ":shipit: ");
    }

    // The manager refuses a code that breaks the rule before anything else happens.
    function test_emoji_manager_refuses_bad_codes_data() {
        return [
            {tag: "one character", code: "a"},
            {tag: "capital", code: "Shipit"},
            {tag: "hyphen", code: "ship-it"},
            {tag: "33 characters", code: "a".repeat(33)}
        ];
    }

    function test_emoji_manager_refuses_bad_codes(data) {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        mouseClick(findChild(page, "composer-emoji"));
        const menu = findChild(testCase.overlay(page), "composer-custom-emoji-menu");
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "custom-emoji-manage"));
        tryVerify(() => findChild(testCase.overlay(page), "custom-emoji-row-shipit") !== null, 5000);
        const field = findChild(testCase.overlay(page), "custom-emoji-code");
        field.focusEditor();
        testCase.typeText(data.code);
        mouseClick(findChild(testCase.overlay(page), "custom-emoji-add"));
        compare(findChild(testCase.overlay(page), "custom-emoji-error").text,
            "The code must be 2 to 32 characters: lowercase letters, digits or _.");
        verify(findChild(testCase.overlay(page), "attach-no-files") === null
               || !findChild(testCase.overlay(page), "attach-no-files").visible, "no file is asked for");
        if (data.tag === "hyphen")
            ChatScreensRig.saveWindowScreenshot(page, "composer-1280-light-emoji-manager");
    }

    // A picture on another host is fetched without the member's token.
    function test_custom_emoji_from_another_host_goes_without_the_token() {
        ChatScreensRig.offerEmojiFromAnotherHost("elsewhere");
        const page = testCase.openConversation(1280, "dm-ada-bo");
        mouseClick(findChild(page, "composer-emoji"));
        const menu = findChild(testCase.overlay(page), "composer-custom-emoji-menu");
        tryVerify(() => menu.opened);
        tryVerify(() => findChild(testCase.overlay(page), "custom-emoji-image-elsewhere") !== null, 5000);
        const image = findChild(testCase.overlay(page), "custom-emoji-image-elsewhere");
        tryVerify(() => image.loaded, 5000);
        const fetched = ChatScreensRig.lastRequest("GET", "/elsewhere/elsewhere.png");
        compare(fetched.authorization, "");
    }

    Component {
        id: attachmentPicture

        Image {
            asynchronous: true
            sourceSize.width: 120
            sourceSize.height: 120
        }
    }

    // Attachment bytes come through the same provider, decoded to fit the size asked for; an
    // unknown one is marked failed without a warning.
    function test_attachment_picture_through_the_provider() {
        const page = testCase.openConversation(1280, "c-design-review");
        const picture = ChatScreensRig.pictureIn("c-design-review");
        verify(picture.messageId !== undefined);
        const image = createTemporaryObject(attachmentPicture, testCase,
            {source: ChatImages.attachmentSource(picture.messageId, picture.fileRef)});
        tryCompare(image, "status", Image.Ready, 5000);
        verify(image.implicitWidth <= 120 && image.implicitHeight <= 120, image.implicitWidth + "x" + image.implicitHeight);
        verify(image.implicitWidth === 120 || image.implicitHeight === 120);
        verify(!ChatImages.failed(image.source));

        const missing = createTemporaryObject(attachmentPicture, testCase,
            {source: ChatImages.attachmentSource(picture.messageId, "no-such-file")});
        tryCompare(missing, "status", Image.Ready, 5000);
        verify(ChatImages.failed(missing.source));
    }

    // Send later, then the dialog lists the message, saves a new text (trimmed) and cancels it.
    function test_scheduled_message_listed_edited_and_cancelled() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        testCase.typeText("standup notes");
        testCase.chooseMore(page, "chat-composer-send-later");
        tryCompare(findChild(page, "chat-snack-bar-text"), "text", "Message scheduled for 1 hour from now.", 5000);
        const waiting = ChatScreensRig.waitingScheduled().filter(entry => entry.body === "standup notes");
        compare(waiting.length, 1);
        const id = waiting[0].id;

        mouseClick(findChild(page, "chat-rail-scheduled"));
        const dialogs = testCase.overlay(page);
        tryVerify(() => findChild(dialogs, "scheduled-" + id) !== null, 5000);
        const row = findChild(dialogs, "scheduled-" + id);
        compare(findChild(row, "scheduled-body").text, "standup notes");
        ChatScreensRig.saveWindowScreenshot(page, "composer-1280-light-scheduled");

        mouseClick(findChild(row, "scheduled-edit"));
        tryVerify(() => findChild(dialogs, "scheduled-prompt-input") !== null);
        const input = findChild(dialogs, "scheduled-prompt-input");
        tryVerify(() => input.editing);
        keyClick(Qt.Key_End);
        testCase.typeText(" v2  ");
        mouseClick(findChild(dialogs, "scheduled-prompt-save"));
        tryVerify(() => ChatScreensRig.waitingScheduled().some(entry => entry.id === id && entry.body === "standup notes v2"), 5000);
        // The list is read again: rows are made anew, so look each time.
        tryVerify(() => {
            const edited = findChild(dialogs, "scheduled-" + id);
            return edited !== null && findChild(edited, "scheduled-body").text === "standup notes v2";
        }, 5000);

        // The new rows are laid out as the next frame is drawn: click where the button will be.
        ChatScreensRig.renderFrame(page);
        mouseClick(findChild(findChild(dialogs, "scheduled-" + id), "scheduled-cancel"));
        tryVerify(() => !ChatScreensRig.waitingScheduled().some(entry => entry.id === id), 5000);
        // As tryVerify, with what the client did in the message when the row stays.
        for (let waited = 0; waited < 5000 && testCase.shownScheduled(dialogs).includes(id); waited += 50)
            wait(50);
        verify(!testCase.shownScheduled(dialogs).includes(id),
            "still shown after " + ChatScreensRig.requestsTo("GET", "/scheduled-messages") + " reads of the list and "
            + ChatScreensRig.requestsTo("DELETE", "/scheduled-messages/" + id) + " cancels; a request still in flight: "
            + !ChatScreensRig.nothingInFlight());
    }

    // Reads of the list that cross: a read answered late, after a newer one, is not shown.
    function test_scheduled_list_keeps_the_newest_read() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        ChatScreensRig.answerNextWithList("GET", "/api/v1/me/vesk/scheduled-messages", [{
            id: "sch-stale", channelId: "dm-ada-bo", body: "since cancelled",
            scheduledFor: "2031-01-01T09:00:00Z", createdAt: "2030-12-31T09:00:00Z",
            dispatchedAt: null, cancelledAt: null, lastError: null}], 600);
        mouseClick(findChild(page, "chat-rail-scheduled"));
        // Opened again while the first read is on its way: this read answers at once.
        findChild(page, "scheduled-dialog").show();
        const dialogs = testCase.overlay(page);
        const waiting = ChatScreensRig.waitingScheduled();
        verify(waiting.length > 0);
        tryVerify(() => findChild(dialogs, "scheduled-" + waiting[0].id) !== null, 5000);
        tryVerify(() => ChatScreensRig.nothingInFlight(), 5000);
        ChatScreensRig.renderFrame(page);
        verify(!testCase.shownScheduled(dialogs).includes("sch-stale"));
        verify(testCase.shownScheduled(dialogs).includes(waiting[0].id));
    }

    // The item of `page` that holds the keyboard.
    function focused(page) {
        return page.Window.activeFocusItem;
    }

    // True when `item` is `ancestor` or lies inside it.
    function within(item, ancestor) {
        for (let at = item; at !== null; at = at.parent) {
            if (at === ancestor)
                return true;
        }
        return false;
    }

    // Shift+Tab until the keyboard reaches `target` (an item or one inside it); false after
    // `limit` steps.
    function backtabTo(page, target, limit) {
        for (let step = 0; step < limit; ++step) {
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            if (testCase.within(testCase.focused(page), target))
                return true;
        }
        return false;
    }

    // Tab and Shift+Tab leave the field with no tab character typed: the composer's buttons, the
    // messages and the header are all reached from the keyboard.
    function test_tab_walks_out_of_the_field() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const field = testCase.editor(page);
        testCase.typeText("ok");
        keyClick(Qt.Key_Tab);
        compare(field.text, "ok");
        verify(!field.activeFocus, "Tab leaves the field");
        verify(findChild(page, "composer-format").activeFocus, "the first button after the field");
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
        verify(field.activeFocus, "Shift+Tab comes back");
        verify(testCase.backtabTo(page, findChild(page, "chat-message-list"), 60), "the messages");
        compare(field.text, "ok");
        verify(testCase.backtabTo(page, findChild(page, "chat-header"), 60), "the header");
    }

    // The field's scroll bars are there only while its text overflows: a one-line field shows
    // (and tells a screen reader of) none, a long draft gets the vertical one alone.
    function test_scroll_bars_only_while_the_text_overflows() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const vertical = findChild(page, "chat-composer-vertical-bar");
        const horizontal = findChild(page, "chat-composer-horizontal-bar");
        verify(vertical !== null && horizontal !== null);
        verify(!vertical.visible, "no vertical bar for an empty field");
        verify(!horizontal.visible, "no horizontal bar for an empty field");
        for (let line = 0; line < 12; ++line) {
            testCase.typeText("line " + line);
            keyClick(Qt.Key_Return, Qt.ShiftModifier);
        }
        tryVerify(() => vertical.visible, 5000, "a long draft scrolls");
        verify(!horizontal.visible, "wrapped text never scrolls sideways");
    }

    // From the keyboard alone: Shift+Tab reaches the messages, Up marks an older one, and Enter
    // (or the menu key) opens its actions with the keyboard on the first of them, its focus ring
    // shown: a reaction and Reply are there, as on the hover bar.
    function test_message_actions_from_the_keyboard() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const list = findChild(page, "chat-message-list");
        verify(testCase.backtabTo(page, list, 60), "the messages");
        // Up to Bo's answer, a few messages above the newest.
        let entry = null;
        for (let step = 0; step < 10 && (entry === null || entry.model.text !== "That explains the full reloads."); ++step) {
            keyClick(Qt.Key_Up);
            entry = list.currentItem;
        }
        compare(entry.model.text, "That explains the full reloads.");
        keyClick(Qt.Key_Return);
        const route = findChild(list, "message-actions-sheet-route");
        verify(route !== null && route.visible, "Enter opens the sheet");
        // The sheet's first control has the keyboard at once, no Tab needed.
        let reaction = testCase.focused(page);
        verify(reaction !== null && reaction.objectName === "quick-reaction-👍", String(reaction && reaction.objectName));
        verify(reaction.visualFocus, "the focus ring shows where the keyboard is");
        tryVerify(() => route.opened, 5000);
        keyClick(Qt.Key_Tab);
        verify(testCase.focused(page) !== reaction, "Tab goes on to the next control");
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
        compare(testCase.focused(page), reaction);
        keyClick(Qt.Key_Space);
        tryVerify(() => !route.visible);
        tryVerify(() => findChild(entry, "reaction-👍") !== null, 5000);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/reactions") === 1, 5000);

        list.forceActiveFocus();
        keyClick(Qt.Key_Menu);
        tryVerify(() => route.opened, 5000);
        reaction = testCase.focused(page);
        verify(reaction !== null && reaction.objectName === "quick-reaction-👍", String(reaction && reaction.objectName));
        mouseClick(findChild(route.contentItem, "message-menu-reply"));
        tryVerify(() => !route.visible);
        compare(list.host.replyQuote.messageId, entry.messageId);
        tryVerify(() => testCase.editor(page).activeFocus, 5000, "the reply is written in the composer");
    }

    // Reply gives the composer the keyboard, and Escape there drops the reply, not the text.
    function test_reply_takes_the_keyboard_and_escape_drops_it() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const list = findChild(page, "chat-message-list");
        const field = testCase.editor(page);
        list.forceActiveFocus();
        const bubble = findChild(list.itemAtIndex(0), "message-" + list.itemAtIndex(0).messageId);
        mouseMove(bubble, bubble.width / 2, bubble.height / 2);
        tryVerify(() => findChild(bubble, "hover-reply") !== null);
        mouseClick(findChild(bubble, "hover-reply"));
        tryVerify(() => findChild(page, "composer-reply").visible);
        tryVerify(() => field.activeFocus, 5000, "the reply gives the composer the keyboard");
        testCase.typeText("yes");
        compare(field.text, "yes");
        keyClick(Qt.Key_Escape);
        verify(!findChild(page, "composer-reply").visible, "Escape drops the reply");
        compare(field.text, "yes");
        verify(field.activeFocus);
    }

    // Escape closes the conversation search and the keyboard returns to the composer.
    function test_escape_closes_the_search() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        mouseClick(findChild(page, "chat-header-search"));
        tryVerify(() => findChild(page, "conversation-search-panel") !== null);
        const panel = findChild(page, "conversation-search-panel");
        tryVerify(() => testCase.within(testCase.focused(page), panel));
        testCase.typeText("rev");
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(page, "conversation-search-panel") === null);
        tryVerify(() => testCase.editor(page).activeFocus);
    }

    // The edit dialog takes the keyboard, Escape cancels it, and typing then goes on in the
    // composer; a saved edit does the same.
    function test_edit_from_the_keyboard() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const list = findChild(page, "chat-message-list");
        page.cubit.send("typo hree");
        tryVerify(() => list.count > 0 && list.itemAtIndex(0).model.text === "typo hree"
                  && list.itemAtIndex(0).model.delivery === 1, 5000);
        for (const save of [false, true]) {
            const entry = list.itemAtIndex(0);
            const bubble = findChild(entry, "message-" + entry.messageId);
            mouseMove(bubble, bubble.width - 20, bubble.height / 2);
            tryVerify(() => findChild(bubble, "hover-more") !== null);
            mouseClick(findChild(bubble, "hover-more"));
            const menu = findChild(list, "message-more-menu");
            tryVerify(() => menu.opened);
            mouseClick(findChild(menu.contentItem, "message-menu-edit"));
            const dialogs = testCase.overlay(page);
            tryVerify(() => findChild(dialogs, "edit-message-dialog") !== null
                      && findChild(dialogs, "edit-message-dialog").visible);
            const input = findChild(findChild(dialogs, "edit-message-dialog"), "edit-input");
            tryVerify(() => testCase.within(testCase.focused(page), input), 5000, "the edit field has the keyboard");
            keyClick(Qt.Key_A, Qt.ControlModifier);
            testCase.typeText("typo here");
            if (save)
                mouseClick(findChild(findChild(dialogs, "edit-message-dialog"), "edit-save"));
            else
                keyClick(Qt.Key_Escape);
            tryVerify(() => findChild(dialogs, "edit-message-dialog") === null
                      || !findChild(dialogs, "edit-message-dialog").visible);
            const expected = save ? "typo here" : "typo hree";
            tryVerify(() => list.itemAtIndex(0).model.text === expected, 5000);
            tryVerify(() => testCase.editor(page).activeFocus, 5000, "typing goes on in the composer");
        }
        testCase.typeText("!");
        compare(testCase.editor(page).text, "!");
    }

    // A suggested command, a GIF and a priority picked with the pointer leave the keyboard in
    // the field, so typing goes on there.
    function test_prepared_composer_keeps_the_keyboard() {
        const page = testCase.openConversation(1280, "dm-ada-bo");
        const field = testCase.editor(page);
        keyClick("/");
        const suggestions = findChild(page, "slash-suggestions");
        // Clicked once its column has laid the rows out (until then they all stand at its top).
        tryVerify(() => suggestions.visible && findChild(suggestions, "slash-shrug") !== null
                  && suggestions.height > findChild(suggestions, "slash-shrug").height, 5000);
        mouseClick(findChild(suggestions, "slash-shrug"));
        compare(field.text, "/shrug ");
        tryVerify(() => field.activeFocus);
        testCase.typeText("ok");
        compare(field.text, "/shrug ok");

        mouseClick(findChild(page, "composer-priority"));
        const menu = findChild(testCase.overlay(page), "composer-priority-menu");
        tryVerify(() => menu.opened);
        tryVerify(() => findChild(testCase.overlay(page), "priority-1") !== null);
        mouseClick(findChild(testCase.overlay(page), "priority-1"));
        tryVerify(() => !menu.visible);
        tryVerify(() => field.activeFocus);
        testCase.typeText("!");
        compare(field.text, "/shrug ok!");
    }

    // On the phone a reply stays with its conversation: another conversation drops it, and a
    // send never carries a quote of a message from elsewhere.
    function test_reply_stays_with_its_conversation() {
        const page = testCase.openConversation(600, "dm-ada-bo");
        const detail = findChild(page, "mobile-chat-detail");
        const list = findChild(page, "chat-message-list");
        tryVerify(() => list.count > 0 && list.itemAtIndex(0) !== null);
        const elsewhere = list.itemAtIndex(0).messageId;
        detail.threadHost.startReply(elsewhere);
        verify(findChild(page, "composer-reply").visible);
        ChatScreensRig.go("/chat/c-release-train");
        tryVerify(() => page.cubit.state.selectedId === "c-release-train" && list.count > 0, 5000);
        tryVerify(() => !findChild(page, "composer-reply").visible);

        const composer = findChild(page, "chat-composer");
        composer.setText("about that");
        composer.host.submit(composer.model.submission(),
            {messageId: elsewhere, authorName: "Bo Marsh", timeLabel: "", text: "quoted"}, 0);
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        const body = ChatScreensRig.lastRequest("POST", "/messages").body;
        compare(body.body, "about that");
        compare(body.replyToId, undefined);
    }

    function test_looks_data() {
        const rows = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // The composer with a reply, two attachments, a paste notice and a long text.
    function test_looks(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation(data.width, "dm-ada-bo");
        const host = data.width < 640 ? findChild(page, "mobile-chat-detail") : findChild(page, "chat-canvas");
        const list = findChild(page, "chat-message-list");
        tryVerify(() => list.count > 0, 5000);
        const answered = list.itemAtIndex(0).messageId;
        host.threadHost.startReply(answered);
        const composer = findChild(page, "chat-composer");
        composer.model.addGif("bravo.gif");
        composer.model.addAttachmentRow({fileRef: "f-plan", name: "Quarterly plan with a very long name.pdf", image: false});
        ChatScreensRig.setClipboardText("let a = 1;\nlet b = 2;\nreturn a + b;");
        testCase.editor(page).forceActiveFocus();
        keyClick(Qt.Key_V, Qt.ControlModifier);
        compare(findChild(page, "composer-paste-notice-text").text, "Code block detected — formatting preserved");
        verify(testCase.editor(page).text.startsWith("```\nlet a = 1;"));
        verify(findChild(page, "composer-reply").visible);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "composer-" + data.tag.replace(" ", "-"));

        // A send takes the reply, the attachments and the notice with it.
        keyClick(Qt.Key_Return, data.width < 640 ? Qt.ShiftModifier : Qt.NoModifier);
        if (data.width < 640)
            mouseClick(findChild(page, "chat-composer-send"));
        tryVerify(() => testCase.sentTexts() === 1, 5000);
        verify(!findChild(page, "composer-reply").visible);
        verify(!findChild(page, "composer-attachments").visible);
        verify(!findChild(page, "composer-paste-notice").visible);
        const body = ChatScreensRig.lastRequest("POST", "/messages").body;
        compare(body.replyToId, answered);
    }
}
