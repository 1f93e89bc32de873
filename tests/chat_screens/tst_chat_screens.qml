import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The chat page over the real container and the stand-in's sample chat, signed in as Ada: the
// three layouts in both palettes, the rail's filters, scope and sections, the conversation menu
// (hide with undo, leave, read state), new chats, the call options' link, the lobby, the
// write blocks and "Send later".
TestCase {
    id: testCase

    name: "ChatScreens"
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

    function openPage(width) {
        verify(pageComponent.status === Component.Ready, pageComponent.errorString());
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.cubit.state.status !== ChatEnums.Loading, 5000);
        tryVerify(() => testCase.tile(page, "dm-ada-bo") !== null, 5000);
        ChatScreensRig.renderFrame(page);
        return page;
    }

    function tile(page, id) {
        return findChild(page, "conversation-" + id);
    }

    // The row of the conversation when the rail lists it (and its section is open).
    function visibleTile(page, id) {
        const rail = findChild(page, "chatRail");
        const list = rail !== null && rail.visible ? findChild(rail, "chat-conversation-list")
                                                   : findChild(findChild(page, "mobileChatList"), "chat-conversation-list");
        const row = list.model.rowOf(id);
        if (row < 0)
            return null;
        list.positionViewAtIndex(row, ListView.Contain);
        const item = list.itemAtIndex(row);
        return item !== null && !item.folded ? item : null;
    }

    function openConversation(page, id) {
        const item = testCase.visibleTile(page, id);
        verify(item !== null, id + " is listed");
        mouseClick(item);
        tryCompare(ChatScreensRig, "location", "/chat/" + id);
        tryVerify(() => page.hasSelection && page.cubit.state.selectedId === id, 5000);
        ChatScreensRig.renderFrame(page);
    }

    // The undo banner shown over the window, if any.
    function undoBanner(page) {
        const banner = findChild(page.Window.contentItem, "undo-banner");
        return banner !== null && !banner.dismissed ? banner : null;
    }

    function menu(page, id) {
        const item = testCase.visibleTile(page, id);
        verify(item !== null, id + " is listed");
        mouseClick(item, item.width / 2, item.height / 2, Qt.RightButton);
        const host = findChild(page, "conversationMenuHost");
        const menuItem = findChild(host, "conversation-menu");
        tryVerify(() => menuItem.opened);
        return menuItem;
    }

    function choose(menuItem, name) {
        const entry = findChild(menuItem, name);
        verify(entry !== null, name);
        verify(entry.visible, name + " shown");
        mouseClick(entry);
        tryVerify(() => !menuItem.visible);
    }

    // "Send later" from the composer's More menu.
    function sendLater(page) {
        mouseClick(findChild(page, "composer-more"));
        const menu = findChild(page.Window.contentItem, "composer-more-menu");
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "chat-composer-send-later"));
        tryVerify(() => !menu.visible);
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    function test_layouts_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // Each layout lists the sample conversations, opens one from the rail and shows its messages.
    function test_layouts(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const phone = data.width < 640;
        const desktop = data.width >= 1008;
        compare(findChild(page, "mobileChatList") !== null, phone);
        compare(findChild(page, "chatRail").visible, !phone);
        compare(findChild(page, "chat-empty-canvas") !== null, desktop);
        const palette = data.dark ? "dark" : "light";
        ChatScreensRig.saveScreenshot(page, "chat-" + data.width + "-" + palette + "-list");

        testCase.openConversation(page, "c-release-train");
        const list = findChild(page, "chat-message-list");
        verify(list !== null);
        tryVerify(() => list.count > 5, 5000);
        compare(findChild(page, "mobile-chat-detail") !== null, phone);
        compare(findChild(page, "chat-canvas") !== null, !phone);
        if (!phone)
            compare(findChild(page, "chatRail").visible, desktop);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "chat-" + data.width + "-" + palette + "-open");

        // Back to the list.
        if (phone) {
            mouseClick(findChild(page, "mobile-chat-back"));
            tryCompare(ChatScreensRig, "location", "/chat");
            tryVerify(() => findChild(page, "mobileChatList") !== null);
        } else {
            ChatScreensRig.go("/chat");
            tryVerify(() => findChild(page, "chatRail").visible);
        }
        verify(!page.hasSelection);
    }

    // The filter text, the unread pill, the scope menu and "No chat matches".
    function test_filters_and_scope() {
        const page = testCase.openPage(1280);
        const field = findChild(findChild(page, "chat-rail-filter"), "searchInput");
        verify(field !== null);
        field.forceActiveFocus();
        testCase.typeText("NORTHWIND");
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") === null);
        verify(testCase.visibleTile(page, "mt-northwind") !== null);
        field.selectAll();
        keyClick(Qt.Key_Backspace);
        testCase.typeText("zzz nothing");
        tryVerify(() => findChild(page, "chat-rail-no-match").visible);
        field.selectAll();
        keyClick(Qt.Key_Backspace);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") !== null);

        mouseClick(findChild(page, "chat-filter-unread"));
        tryVerify(() => page.cubit.state.unreadOnly);
        verify(testCase.visibleTile(page, "dm-ada-bo") !== null, "unread");
        tryVerify(() => testCase.visibleTile(page, "mt-weekly-sync") === null, 2000, "read");
        mouseClick(findChild(page, "chat-filter-unread"));
        tryVerify(() => !page.cubit.state.unreadOnly);

        mouseClick(findChild(page, "chat-filter-scope"));
        const scopeMenu = findChild(page, "chat-scope-menu");
        tryVerify(() => scopeMenu.opened);
        mouseClick(findChild(scopeMenu, "scope-meetings"));
        tryCompare(page.cubit.state, "scope", ChatEnums.Meetings);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") === null);
        verify(testCase.visibleTile(page, "mt-weekly-sync") !== null);
        compare(findChild(page, "chat-filter-scope").label, "Meetings");
        ChatScreensRig.saveScreenshot(page, "chat-1280-light-scope-meetings");
        tryVerify(() => !scopeMenu.visible);
        mouseClick(findChild(page, "chat-filter-scope"));
        tryVerify(() => scopeMenu.opened);
        mouseClick(findChild(scopeMenu, "scope-direct"));
        tryCompare(page.cubit.state, "scope", ChatEnums.Direct);
        tryVerify(() => testCase.visibleTile(page, "mt-weekly-sync") === null);
        verify(testCase.visibleTile(page, "dm-ada-bo") !== null);
    }

    // Pinned and recent sections fold; hiding fills the hidden section; Undo empties it again.
    function test_sections_and_hide_with_undo() {
        const page = testCase.openPage(1280);
        const pinnedHeader = findChild(page, "section-pinned");
        verify(pinnedHeader !== null);
        verify(testCase.visibleTile(page, "c-release-train") !== null, "a favourite is pinned");
        compare(testCase.tile(page, "c-release-train").section, "pinned");
        mouseClick(pinnedHeader);
        tryVerify(() => !page.cubit.state.pinnedExpanded);
        tryVerify(() => testCase.visibleTile(page, "c-release-train") === null);
        verify(findChild(page, "section-pinned") !== null, "the folded section keeps its header");
        mouseClick(findChild(page, "section-pinned"));
        tryVerify(() => testCase.visibleTile(page, "c-release-train") !== null);

        testCase.openConversation(page, "dm-ada-hana");
        testCase.choose(testCase.menu(page, "dm-ada-hana"), "conversation-menu-hide");
        tryCompare(ChatScreensRig, "location", "/chat");
        const banner = testCase.undoBanner(page);
        verify(banner !== null, "the undo banner shows");
        findChild(page, "chat-conversation-list").positionViewAtEnd();
        tryVerify(() => findChild(page, "section-hidden") !== null);
        compare(findChild(page, "section-hidden").title, "Hidden (1)");
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-light-hidden");
        mouseClick(findChild(banner, "undo-banner-undo"));
        tryVerify(() => testCase.undoBanner(page) === null);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-hana") !== null);
        compare(testCase.tile(page, "dm-ada-hana").section, "recent");
        verify(!page.hasSelection, "undo does not select again");

        // Another hide: its banner leaves after 4 seconds by itself.
        testCase.choose(testCase.menu(page, "dm-ada-hana"), "conversation-menu-hide");
        verify(testCase.undoBanner(page) !== null);
        tryVerify(() => testCase.undoBanner(page) === null, 6000);
        compare(findChild(page, "chatRail").sections.hiddenCount, 1);
        verify(page.cubit.state.hiddenExpanded === false && testCase.visibleTile(page, "dm-ada-hana") === null);
    }

    function test_hide_on_phone_offers_undo_in_a_sheet() {
        const page = testCase.openPage(600);
        testCase.choose(testCase.menu(page, "dm-ada-hana"), "conversation-menu-hide");
        const sheetRoute = findChild(page, "hidden-sheet-route");
        tryVerify(() => sheetRoute.opened);
        const undo = findChild(sheetRoute.contentItem, "hidden-sheet-undo");
        verify(undo !== null);
        ChatScreensRig.saveWindowScreenshot(page, "chat-600-light-hidden-sheet");
        mouseClick(undo);
        tryVerify(() => !sheetRoute.visible);
        tryCompare(testCase.tile(page, "dm-ada-hana"), "section", "recent");
    }

    // Leaving asks first; Cancel changes nothing, Leave removes the group here and on the service.
    function test_leave_with_confirmation() {
        const page = testCase.openPage(1280);
        testCase.openConversation(page, "g-offsite");
        const host = findChild(page, "conversationMenuHost");
        const menuItem = testCase.menu(page, "g-offsite");
        verify(findChild(menuItem, "conversation-menu-leave").visible);
        testCase.choose(menuItem, "conversation-menu-leave");
        const dialog = findChild(host, "leave-dialog");
        tryVerify(() => dialog.opened);
        const message = findChild(dialog.contentItem, "leave-message");
        verify(message.text.indexOf("Offsite planning") > 0);
        mouseClick(findChild(dialog.contentItem, "leave-cancel"));
        tryVerify(() => !dialog.visible);
        verify(ChatScreensRig.isMember("g-offsite"));

        testCase.choose(testCase.menu(page, "g-offsite"), "conversation-menu-leave");
        tryVerify(() => dialog.opened);
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-light-leave");
        mouseClick(findChild(dialog.contentItem, "leave-confirm"));
        tryVerify(() => !ChatScreensRig.isMember("g-offsite"), 5000);
        tryCompare(ChatScreensRig, "location", "/chat");
        tryVerify(() => testCase.tile(page, "g-offsite") === null);

        // A one-to-one chat offers no Leave.
        const dmMenu = testCase.menu(page, "dm-ada-bo");
        verify(!findChild(dmMenu, "conversation-menu-leave").visible);
        dmMenu.close();
    }

    function test_menu_labels_line_up_data() {
        return [{tag: "light", dark: false}, {tag: "dark", dark: true}];
    }

    // The conversation menu's labels start at one edge, whether an entry has an icon or not.
    function test_menu_labels_line_up(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openPage(1280);
        const menuItem = testCase.menu(page, "g-offsite");
        const starts = [];
        for (const name of ["conversation-menu-pin", "conversation-menu-read", "conversation-menu-mute",
                            "conversation-menu-hide", "conversation-menu-leave"]) {
            const entry = findChild(menuItem, name);
            verify(entry.visible, name);
            starts.push(findChild(entry, "menuItemLabel").mapToItem(menuItem.contentItem, 0, 0).x);
        }
        for (const start of starts)
            compare(start, starts[0], "label starts " + JSON.stringify(starts));
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-" + data.tag + "-conversation-menu");
        menuItem.close();
    }

    function test_other_tabs_data() {
        const rows = [];
        for (const conversation of ["dm-ada-bo", "c-release-train"]) {
            for (const dark of [false, true])
                rows.push({tag: conversation + (dark ? " dark" : " light"), id: conversation, dark: dark});
        }
        return rows;
    }

    // The Photos tab of a one-to-one chat and the Shared tab of a channel, in both palettes.
    function test_other_tabs(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openPage(1280);
        testCase.openConversation(page, data.id);
        mouseClick(findChild(page, "tab-2"));
        const placeholder = findChild(page, "chat-tab-placeholder");
        tryVerify(() => placeholder.visible);
        compare(findChild(placeholder, "emptyTitle").text, data.id === "dm-ada-bo" ? "Photos" : "Shared");
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "chat-1280-" + (data.dark ? "dark" : "light") + "-tab-" + data.id);
    }

    // The rail's header buttons: Drafts, Scheduled messages, Notes to self, New chat.
    function test_rail_header_order() {
        const page = testCase.openPage(1280);
        const names = ["chat-rail-drafts", "chat-rail-scheduled", "chat-rail-note-to-self", "chat-rail-new-chat"];
        const xs = names.map(name => {
            const button = findChild(page, name);
            verify(button !== null && button.visible, name);
            return button.mapToItem(page, 0, 0).x;
        });
        for (let i = 1; i < xs.length; ++i)
            verify(xs[i - 1] < xs[i], names[i - 1] + " before " + names[i] + ": " + JSON.stringify(xs));
    }

    function test_mark_read_and_unread() {
        const page = testCase.openPage(1280);
        // The rail may first show what the store kept, then the service's unread state.
        tryVerify(() => testCase.tile(page, "dm-ada-bo") !== null && testCase.tile(page, "dm-ada-bo").unread, 5000);
        let menuItem = testCase.menu(page, "dm-ada-bo");
        compare(findChild(menuItem, "conversation-menu-read").label, "Mark as read");
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-light-menu");
        testCase.choose(menuItem, "conversation-menu-read");
        tryVerify(() => !testCase.tile(page, "dm-ada-bo").unread);
        menuItem = testCase.menu(page, "dm-ada-bo");
        compare(findChild(menuItem, "conversation-menu-read").label, "Mark as unread");
        testCase.choose(menuItem, "conversation-menu-read");
        tryVerify(() => testCase.tile(page, "dm-ada-bo").unread);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/mark-unread") === 1, 5000);
    }

    // A row's "More options" button and its section's header exist only where they show: the
    // button while the row is hovered (it opens the row's menu, and goes when the pointer leaves),
    // the header on the first row of each section.
    function test_more_options_button_follows_the_pointer() {
        const page = testCase.openPage(1280);
        const row = testCase.visibleTile(page, "dm-ada-bo");
        verify(row !== null);
        const buttonName = "conversation-menu-dm-ada-bo";
        // The pointer may still stand where an earlier test left it, over the rail.
        mouseMove(page, page.width - 2, page.height / 2);
        tryVerify(() => !row.hovering && findChild(row, buttonName) === null, 5000, "an unhovered row makes no button");
        const list = findChild(page, "chat-conversation-list");
        for (let i = 0; i < list.count; ++i) {
            const other = list.itemAtIndex(i);
            if (other !== null)
                compare(findChild(other, "section-" + other.section) !== null, other.firstOfSection, other.conversationId);
        }

        mouseMove(row, row.width / 3, row.height - 20);
        tryVerify(() => findChild(row, buttonName) !== null && findChild(row, buttonName).visible);
        const button = findChild(row, buttonName);
        // Over the button itself the row stays hovered and keeps it.
        mouseMove(button, button.width / 2, button.height / 2);
        tryVerify(() => button.hovered);
        verify(row.hovering);
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-light-row-hovered");
        mouseClick(button);
        const menuItem = findChild(findChild(page, "conversationMenuHost"), "conversation-menu");
        tryVerify(() => menuItem.opened);
        menuItem.close();
        tryVerify(() => !menuItem.visible);

        mouseMove(page, page.width - 10, page.height - 10);
        tryVerify(() => findChild(row, buttonName) === null);
        verify(!row.hovering);
    }

    function test_new_chat_data() {
        return [
            {tag: "one to one", names: ["Ivo"], type: "DIRECT", groupName: ""},
            {tag: "group", names: ["Ivo", "Kit"], type: "GROUP_DM", groupName: "Tea club"},
        ];
    }

    function test_new_chat(data) {
        const page = testCase.openPage(1280);
        mouseClick(findChild(page, "chat-rail-new-chat"));
        const dialog = findChild(page, "new-chat-dialog");
        tryVerify(() => dialog.opened);
        const create = findChild(dialog.contentItem, "new-chat-create");
        verify(create.pressAction === null, "Create waits for a person");
        const picker = findChild(dialog.contentItem, "new-chat-people");
        const ids = [];
        for (const name of data.names) {
            const entry = findChild(picker, "pickerEntry");
            verify(entry !== null);
            // The dialog opens ready for a name, and is ready for the next one after a pick.
            tryVerify(() => entry.activeFocus, 5000);
            testCase.typeText(name);
            tryVerify(() => picker.suggestions.length > 0, 5000);
            verify(picker.suggestions.every(person => person.id !== "u-ada"));
            ids.push(picker.suggestions[0].id);
            picker.add(picker.suggestions[0]);
        }
        const groupField = findChild(dialog.contentItem, "new-chat-group-name");
        compare(groupField.visible, data.names.length > 1);
        if (data.groupName !== "") {
            groupField.focusEditor();
            testCase.typeText(data.groupName);
        }
        ChatScreensRig.saveWindowScreenshot(page, "chat-1280-light-new-chat-" + data.names.length);
        verify(create.pressAction !== null);
        mouseClick(create);
        let created = "";
        tryVerify(() => (created = ChatScreensRig.conversationWith(ids, data.type)) !== "", 5000);
        tryCompare(ChatScreensRig, "location", "/chat/" + created);
        if (data.groupName !== "")
            compare(ChatScreensRig.nameOf(created), data.groupName);
        // Typing goes on in the new conversation's composer.
        tryVerify(() => findChild(page, "chat-composer-editor").activeFocus, 5000);
    }

    // The call options copy the meeting's web link of a meeting conversation.
    function test_copy_meeting_link() {
        const page = testCase.openPage(1280);
        ChatScreensRig.setClipboardText("before");
        testCase.openConversation(page, "mt-weekly-sync");
        const split = findChild(page, "chat-header-video");
        mouseClick(split.menuPart);
        const options = findChild(page, "call-options-menu");
        tryVerify(() => options.opened);
        const copy = findChild(options, "call-options-copy-link");
        verify(copy.visible);
        mouseClick(copy);
        const link = ChatScreensRig.meetingLinkOf("mt-weekly-sync");
        tryVerify(() => ChatScreensRig.clipboardText() === link, 5000);
        verify(ChatScreensRig.clipboardText().indexOf("?p=") > 0);
        tryCompare(findChild(page, "chat-snack-bar-text"), "text", "Link copied");

        // A one-to-one chat is no named channel: no link to copy.
        tryVerify(() => !options.visible);
        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo");
        mouseClick(findChild(page, "chat-header-video").menuPart);
        const again = findChild(page, "call-options-menu");
        tryVerify(() => again.opened);
        verify(!findChild(again, "call-options-copy-link").visible);
        again.close();
    }

    function test_lobby_admission() {
        // Ada runs the customer call: a plain member of its channel here.
        ChatScreensRig.setMyRole("mt-northwind", "MEMBER");
        const page = testCase.openPage(1280);
        testCase.openConversation(page, "mt-northwind");
        const banner = findChild(page, "lobby-banner");
        tryVerify(() => page.cubit.state.selectedLobby.length === 1, 5000);
        tryVerify(() => banner.visible, 5000);
        compare(findChild(banner, "lobby-count").text, "1 person waiting");
        ChatScreensRig.saveScreenshot(page, "chat-1280-light-lobby");
        // Only organisers admit: the service refuses Ada, and the guest is listed again.
        mouseClick(findChild(banner, "lobby-admit-g-rita"));
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/lobby/admit/g-rita") === 1, 5000);
        tryVerify(() => page.cubit.state.selectedLobby.length === 1 && banner.visible, 5000);
        compare(ChatScreensRig.lobbyOf("mt-northwind"), ["g-rita"]);

        ChatScreensRig.setMyRole("mt-northwind", "OWNER");
        mouseClick(findChild(banner, "lobby-admit-g-rita"));
        tryVerify(() => !banner.visible);
        tryVerify(() => ChatScreensRig.lobbyOf("mt-northwind").length === 0, 5000);
        // Whatever lobby answer was still on its way, the banner ends hidden.
        tryVerify(() => !banner.visible, 5000);
    }

    function test_write_blocks_data() {
        return [
            {tag: "read only", code: "CHANNEL_READ_ONLY", text: "This channel is read-only: only moderators can post."},
            {tag: "muted", code: "CHANNEL_MEMBER_MUTED", text: "A moderator has muted you in this channel."},
            {tag: "lobby", code: "CHANNEL_LOBBY_ACTIVE", text: "You are in the lobby: you can post once admitted."},
            {tag: "no permission", code: "CHANNEL_CHAT_PERMISSION_DENIED", text: "You are not allowed to post in this channel."},
            {tag: "guest", code: "GUEST_CHAT_OUTSIDE_MEETING", text: "Guests can only use the chat during the meeting."},
        ];
    }

    // A send refused with a write-block code replaces the composer by the notice.
    function test_write_blocks(data) {
        const page = testCase.openPage(1280);
        testCase.openConversation(page, "c-general");
        // Opening asks whether the channel is read-only; its answer must not cross the refusal.
        tryVerify(() => ChatScreensRig.requestsTo("GET", "/capabilities") > 0, 5000);
        verify(ChatScreensRig.roundTrip());
        ChatScreensRig.refuseSendsWith(data.code);
        const editor = findChild(page, "chat-composer-editor");
        editor.forceActiveFocus();
        testCase.typeText("hello");
        keyClick(Qt.Key_Return);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/messages") === 1, 5000);
        const notice = findChild(page, "write-blocked-notice");
        tryVerify(() => notice.visible, 8000);
        compare(findChild(notice, "write-blocked-text").text, data.text);
        verify(!findChild(page, "chat-composer").visible);
        if (data.code === "CHANNEL_READ_ONLY")
            ChatScreensRig.saveScreenshot(page, "chat-1280-light-write-blocked");
    }

    // "Send later" keeps the text until the service takes it; a refusal keeps it and says so.
    function test_send_later_keeps_the_text_until_accepted() {
        const page = testCase.openPage(1280);
        testCase.openConversation(page, "dm-ada-bo");
        const before = ChatScreensRig.scheduledCount();
        const composer = findChild(page, "chat-composer");
        const editor = findChild(page, "chat-composer-editor");
        editor.forceActiveFocus();
        testCase.typeText("see you tomorrow");
        ChatScreensRig.refuseNextSchedule();
        testCase.sendLater(page);
        tryCompare(findChild(page, "chat-snack-bar-text"), "text", "Could not schedule this message.", 5000);
        compare(composer.text, "see you tomorrow");
        compare(ChatScreensRig.scheduledCount(), before);

        testCase.sendLater(page);
        tryCompare(findChild(page, "chat-snack-bar-text"), "text", "Message scheduled for 1 hour from now.", 5000);
        compare(composer.text, "");
        compare(ChatScreensRig.scheduledCount(), before + 1);
    }

    function test_note_to_self_and_french_texts() {
        ChatScreensRig.setFrench(true);
        const page = testCase.openPage(1280);
        compare(findChild(page, "chat-filter-unread").label, "Non lu(e)s");
        compare(findChild(page, "chat-rail-no-match").text, "Aucune conversation ne correspond");
        // Its row shows its owner's avatar from the list alone, before it is ever opened.
        tryVerify(() => testCase.visibleTile(page, "nts-ada") !== null, 5000);
        compare(testCase.visibleTile(page, "nts-ada").participants.map(person => person.id), ["u-ada"]);
        mouseClick(findChild(page, "chat-rail-note-to-self"));
        tryCompare(ChatScreensRig, "location", "/chat/nts-ada", 5000);
        tryCompare(findChild(page, "chat-header-title"), "text", "Notes pour moi");

        testCase.openConversation(page, "mt-northwind");
        tryVerify(() => page.cubit.state.selectedLobby.length === 1, 5000);
        compare(findChild(page, "lobby-count").text, "1 personne attend");
        compare(findChild(page, "lobby-admit-g-rita").label, "Admettre Rita (Northwind)");
        ChatScreensRig.saveScreenshot(page, "chat-1280-light-french");
    }

    // A failed load shows the client's text for the failure's kind in the member's language, laid
    // over the page so that nothing under it moves; Retry loads again.
    function test_failure_banner_and_retry() {
        ChatScreensRig.refuseNextConversationList(503, "The chat service is resting");
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height});
        const banner = findChild(page, "chat-failure-banner");
        const body = findChild(page, "chatBody");
        tryVerify(() => banner.visible, 5000);
        const message = findChild(banner, "failureMessage");
        compare(message.text, "The service is having trouble. Try again later.");
        compare(body.mapToItem(page, 0, 0).y, 0);
        ChatScreensRig.setFrench(true);
        compare(message.text, "Le service rencontre un problème. Réessayez plus tard.");
        compare(findChild(banner, "failureAction").label, "Réessayer");
        ChatScreensRig.setFrench(false);
        ChatScreensRig.saveScreenshot(page, "chat-1280-light-failure");
        mouseClick(findChild(banner, "failureAction"));
        tryVerify(() => !banner.visible, 5000);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") !== null, 5000);
    }

    // A refused send shows the banner without moving the row under the pointer; the next send
    // that goes through clears it.
    function test_failure_banner_clears_after_a_later_send() {
        const page = testCase.openPage(1280);
        testCase.openConversation(page, "dm-ada-bo");
        const banner = findChild(page, "chat-failure-banner");
        const row = testCase.visibleTile(page, "dm-ada-bo");
        const rowAt = () => row.mapToItem(page, 0, 0).y;
        const before = rowAt();
        mouseMove(row, row.width / 2, row.height / 2);
        ChatScreensRig.refuseNext("POST", "/api/v1/channels/:c/messages", 400);
        const editor = findChild(page, "chat-composer-editor");
        editor.forceActiveFocus();
        testCase.typeText("refused");
        keyClick(Qt.Key_Return);
        tryVerify(() => banner.visible, 8000);
        compare(findChild(banner, "failureMessage").text, "The service refused this action.");
        compare(rowAt(), before);

        editor.forceActiveFocus();
        testCase.typeText("taken");
        keyClick(Qt.Key_Return);
        tryVerify(() => ChatScreensRig.requestsTo("POST", "/messages") === 2, 5000);
        tryVerify(() => !banner.visible, 8000);
        compare(rowAt(), before);
    }

    // A conversation opened by a click takes what is typed next, also when it was open already.
    // (The phone layout leaves the keyboard alone, as phones do.)
    function test_click_gives_the_composer_the_keyboard_data() {
        return [{tag: "desktop", width: 1280, railStays: true}, {tag: "medium", width: 900, railStays: false}];
    }

    function test_click_gives_the_composer_the_keyboard(data) {
        const page = testCase.openPage(data.width);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") !== null, 5000);
        mouseClick(testCase.visibleTile(page, "dm-ada-bo"));
        tryCompare(ChatScreensRig, "location", "/chat/dm-ada-bo", 5000);
        tryVerify(() => findChild(page, "chat-composer-editor") !== null
                  && findChild(page, "chat-composer-editor").activeFocus, 5000);
        const editor = findChild(page, "chat-composer-editor");
        keyClick(Qt.Key_H);
        compare(editor.text, "h");

        if (!data.railStays)
            return;
        findChild(page, "chat-conversation-list").forceActiveFocus();
        mouseClick(testCase.visibleTile(page, "dm-ada-bo"));
        tryVerify(() => editor.activeFocus, 5000);
        compare(editor.text, "h");
    }

    // What the member typed comes back with its conversation, even when they return before its
    // draft's timer, and does not follow them into the conversation opened meanwhile.
    function test_typed_text_comes_back_with_its_conversation() {
        const page = testCase.openPage(1280);
        tryVerify(() => testCase.visibleTile(page, "dm-ada-bo") !== null, 5000);
        mouseClick(testCase.visibleTile(page, "dm-ada-bo"));
        tryCompare(ChatScreensRig, "location", "/chat/dm-ada-bo", 5000);
        tryVerify(() => findChild(page, "chat-composer-editor") !== null
                  && findChild(page, "chat-composer-editor").activeFocus, 5000);
        const editor = findChild(page, "chat-composer-editor");
        keyClick(Qt.Key_H);
        keyClick(Qt.Key_I);

        mouseClick(testCase.visibleTile(page, "c-release-train"));
        tryCompare(ChatScreensRig, "location", "/chat/c-release-train", 5000);
        tryVerify(() => editor.activeFocus, 5000);
        compare(editor.text, "");
        mouseClick(testCase.visibleTile(page, "dm-ada-bo"));
        tryCompare(ChatScreensRig, "location", "/chat/dm-ada-bo", 5000);
        tryCompare(editor, "text", "hi", 5000);
    }

    // A conversation's draft is in its composer when the conversation opens, in both layouts:
    // the one the service kept and what the member typed before going elsewhere.
    function test_draft_comes_back_with_its_conversation_data() {
        return [{tag: "desktop", width: 1280}, {tag: "phone", width: 600}];
    }

    function test_draft_comes_back_with_its_conversation(data) {
        const page = testCase.openPage(data.width);
        const editorHolds = text => {
            const editor = findChild(page, "chat-composer-editor");
            return editor !== null && editor.text === text;
        };
        ChatScreensRig.go("/chat/c-design-review");
        tryVerify(() => editorHolds("Let's also check the focus ring on"), 5000);

        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo" && editorHolds(""), 5000);
        const editor = findChild(page, "chat-composer-editor");
        mouseClick(editor);
        keyClick(Qt.Key_H);
        keyClick(Qt.Key_I);
        compare(editor.text, "hi");

        ChatScreensRig.go("/chat/c-release-train");
        tryVerify(() => page.cubit.state.selectedId === "c-release-train" && editorHolds(""), 5000);
        ChatScreensRig.go("/chat/dm-ada-bo");
        tryVerify(() => page.cubit.state.selectedId === "dm-ada-bo" && editorHolds("hi"), 5000);
    }

    // A message that lifts a conversation to the top of its section moves its row: the rows in
    // view keep their items, and the keyboard stays on the row it was on.
    function test_incoming_message_keeps_the_rail() {
        const page = testCase.openPage(1280);
        const list = findChild(page, "chat-conversation-list");
        tryVerify(() => list.activeFocus && list.currentIndex >= 0, 5000);
        const sectionOf = row => list.itemAtIndex(row) !== null ? list.itemAtIndex(row).section : "";
        while (sectionOf(list.currentIndex) !== "recent" && list.currentIndex < list.count - 1)
            keyClick(Qt.Key_Down);
        const first = list.currentIndex;
        compare(sectionOf(first), "recent");
        const target = first + 2;
        compare(sectionOf(target), "recent");
        const current = list.currentItem;
        const currentId = current.conversationId;
        const movingId = list.itemAtIndex(target).conversationId;
        const before = {};
        for (let row = 0; row < list.count; ++row) {
            const item = list.itemAtIndex(row);
            if (item !== null)
                before[item.conversationId] = item;
        }

        const poster = ChatScreensRig.membersOf(movingId).find(id => id !== "u-ada");
        verify(poster !== undefined);
        ChatScreensRig.postAs(poster, movingId, "Lifted to the top");
        tryVerify(() => list.model.rowOf(movingId) === first, 5000);
        ChatScreensRig.renderFrame(page);

        verify(list.activeFocus, "the rail keeps the keyboard");
        verify(list.currentItem === current, "the keyboard's row keeps its item");
        compare(list.currentItem.conversationId, currentId);
        compare(list.currentIndex, first + 1);
        for (const id in before)
            verify(list.itemAtIndex(list.model.rowOf(id)) === before[id], id + " keeps its item");
        keyClick(Qt.Key_Return);
        tryCompare(ChatScreensRig, "location", "/chat/" + currentId);
    }

    // The rail and the messages work from the keyboard: arrows move, Enter opens.
    function test_keyboard() {
        const page = testCase.openPage(1280);
        const list = findChild(page, "chat-conversation-list");
        // With no conversation open the list has the keyboard from the start.
        tryVerify(() => list.activeFocus, 5000);
        tryVerify(() => list.currentIndex >= 0);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        const expected = list.itemAtIndex(list.currentIndex).conversationId;
        keyClick(Qt.Key_Return);
        tryCompare(ChatScreensRig, "location", "/chat/" + expected);
        // Typing goes on in the opened conversation's composer.
        tryVerify(() => findChild(page, "chat-composer-editor") !== null
                  && findChild(page, "chat-composer-editor").activeFocus, 5000);
        const editor = findChild(page, "chat-composer-editor");
        keyClick(Qt.Key_H);
        compare(editor.text, "h");
        const messages = findChild(page, "chat-message-list");
        tryVerify(() => messages.count > 0, 5000);
        messages.forceActiveFocus();
        compare(messages.currentIndex, 0);
        keyClick(Qt.Key_Up);
        compare(messages.currentIndex, Math.min(1, messages.count - 1));
    }
}
