import QtQuick
import QtTest
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// The conversation search, the Files tab and the chat's media dialogs over the real container
// and the stand-in, signed in as Ada: filters and going to a result on the desktop and the
// phone, the Files tab's states, the attachment viewer, who reacted and the drafts dialog.
TestCase {
    id: testCase

    name: "SearchMedia"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        ChatPage {}
    }

    // The search panel beside the canvas, as the desktop canvas places it.
    Component {
        id: panelComponent

        ConversationSearchPanel {
            width: 340
            height: testCase.height
        }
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

    function participantsOf(page) {
        return findChild(page, "chat-canvas").conversation.participants;
    }

    // The viewer that opened: every list and the rail make one, the first time it opens, in a
    // loader that keeps it as its `object`.
    function openedViewer(page) {
        const stack = [page];
        while (stack.length > 0) {
            const item = stack.pop();
            const made = item.object;
            if (made !== undefined && made !== null && made.objectName === "attachment-viewer" && made.opened)
                return made;
            for (const list of [item.children, item.resources]) {
                for (let i = 0; list !== undefined && i < list.length; ++i)
                    stack.push(list[i]);
            }
        }
        return null;
    }

    function overlay(page) {
        return page.Window.contentItem;
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    // The ids of the panel's hits, in their order.
    function hitIds(panel) {
        const ids = [];
        const hits = panel.search.hits;
        for (let row = 0; row < hits.rowCount(); ++row)
            ids.push(hits.data(hits.index(row, 0), Qt.UserRole + 1));
        return ids;
    }

    // The entry of the message list whose text is `text`, scrolled into view.
    function entryWithText(page, text) {
        const list = findChild(page, "chat-message-list");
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

    // Search by text, quoted reply and file name, then narrow by attachment, link and author;
    // a result goes to its message and the panel stays.
    function test_search_filters_and_go_to_message() {
        const fileOnly = ChatScreensRig.addFiles("c-design-review", "u-gus", "",
            [{name: "Rail-spacing-notes.pdf", mime: "application/pdf", sizeBytes: 2048}]);
        const page = testCase.openConversation("c-design-review");
        const canvas = findChild(page, "chat-canvas");
        const panel = createTemporaryObject(panelComponent, page, {
            x: page.width - 340, cubit: page.cubit, participants: testCase.participantsOf(page),
            closeAction: () => {}, openAction: id => canvas.threadHost.goToMessage(id)});
        ChatScreensRig.renderFrame(panel);
        tryVerify(() => findChild(panel, "conversation-search-start").visible);
        verify(!findChild(panel, "conversation-search-hits").visible);

        // The field has the keyboard when the panel opens; "RAIL" finds "rail" texts, the
        // quoted reply and the file name, newest first; accents do not matter.
        testCase.typeText("RAIL");
        compare(panel.search.query, "RAIL");
        panel.search.query = "RÂIL";
        const all = testCase.hitIds(panel);
        verify(all.length >= 4, JSON.stringify(all));
        compare(all[0], fileOnly, "the newest match comes first");
        const reply = testCase.entryWithText(page, "Looks great. The unread badge feels a bit heavy in dark mode.");
        verify(all.indexOf(reply.messageId) >= 0, "a match in the quoted message only is a hit");

        // A result whose text is blank shows its file name with the query highlighted.
        const fileTile = findChild(panel, "search-hit-" + fileOnly);
        verify(fileTile !== null);
        compare(findChild(fileTile, "search-hit-text").messageText, "Rail-spacing-notes.pdf");
        compare(findChild(fileTile, "search-hit-text").searchTerm, "RÂIL");

        const board = testCase.entryWithText(page,
            "Board with all the states: https://design.quenorvesk.test/boards/rail-v3");
        verify(all.indexOf(board.messageId) >= 0);

        mouseClick(findChild(panel, "conversation-search-with-attachment"));
        verify(findChild(panel, "conversation-search-with-attachment").selected);
        const withFiles = testCase.hitIds(panel);
        compare(withFiles[0], fileOnly);
        verify(withFiles.indexOf(reply.messageId) < 0 && withFiles.indexOf(board.messageId) < 0);
        mouseClick(findChild(panel, "conversation-search-with-attachment"));

        mouseClick(findChild(panel, "conversation-search-with-link"));
        const withLinks = testCase.hitIds(panel);
        verify(withLinks.indexOf(board.messageId) >= 0);
        verify(withLinks.indexOf(reply.messageId) < 0 && withLinks.indexOf(fileOnly) < 0);
        mouseClick(findChild(panel, "conversation-search-with-link"));
        compare(testCase.hitIds(panel), all);

        // From Gus: only his file; Anyone brings back "From" and every hit.
        const author = findChild(panel, "conversation-search-author");
        compare(author.label, "From");
        compare(findChild(testCase.overlay(page), "conversation-search-author-menu"), null,
                "the participants' entries are made when the menu first opens");
        mouseClick(author);
        const menu = findChild(testCase.overlay(page), "conversation-search-author-menu");
        tryVerify(() => menu.opened);
        mouseClick(findChild(testCase.overlay(page), "conversation-search-author-u-gus"));
        tryVerify(() => !menu.visible);
        compare(author.label, "Gus Tanaka");
        verify(author.selected);
        compare(testCase.hitIds(panel), [fileOnly]);
        mouseClick(author);
        tryVerify(() => menu.opened);
        mouseClick(findChild(testCase.overlay(page), "conversation-search-anyone"));
        tryVerify(() => !menu.visible);
        compare(author.label, "From");
        compare(testCase.hitIds(panel), all);

        // Nothing found, then a query of spaces with filters on: back to the first view.
        panel.search.query = "zebra";
        tryVerify(() => findChild(panel, "conversation-search-none").visible);
        compare(findChild(panel, "conversation-search-none").title, "No results for “zebra”");
        mouseClick(findChild(panel, "conversation-search-with-link"));
        panel.search.query = "   ";
        verify(findChild(panel, "conversation-search-start").visible);
        verify(!findChild(panel, "conversation-search-none").visible);
        mouseClick(findChild(panel, "conversation-search-with-link"));

        // Going to a result: the list scrolls to it and highlights it; the panel stays.
        panel.search.query = "rail";
        const tile = findChild(panel, "search-hit-" + reply.messageId);
        verify(tile !== null);
        mouseClick(tile);
        tryCompare(canvas.threadHost, "highlightedId", reply.messageId, 3000);
        verify(panel.visible);
    }

    // A message that arrives while the panel is open is searched too; an address passes the
    // link filter.
    function test_search_follows_new_messages() {
        const page = testCase.openConversation("dm-ada-bo");
        const panel = createTemporaryObject(panelComponent, page, {
            x: page.width - 340, cubit: page.cubit, participants: testCase.participantsOf(page)});
        panel.search.query = "Élan";
        compare(testCase.hitIds(panel).length, 0);
        page.cubit.send("Mail elan@example.com about the élan of the release");
        tryVerify(() => testCase.hitIds(panel).length === 1, 5000);
        panel.search.toggleLink();
        compare(testCase.hitIds(panel).length, 1);
    }

    // On the phone the search takes the list's place; a result closes it, then the list goes
    // to the message.
    function test_phone_search() {
        const page = testCase.openConversation("c-design-review", 600);
        const detail = findChild(page, "mobile-chat-detail");
        verify(detail !== null);
        mouseClick(findChild(detail, "mobile-chat-search"));
        tryVerify(() => findChild(detail, "conversation-search-panel") !== null);
        const panel = findChild(detail, "conversation-search-panel");
        verify(!findChild(detail, "chat-message-list").visible);
        testCase.typeText("power users");
        compare(panel.search.query, "power users");
        tryVerify(() => testCase.hitIds(panel).length === 1);
        const id = testCase.hitIds(panel)[0];
        ChatScreensRig.renderFrame(panel);
        ChatScreensRig.saveWindowScreenshot(page, "search-panel-600-light");
        mouseClick(findChild(panel, "search-hit-" + id));
        tryVerify(() => findChild(detail, "conversation-search-panel") === null);
        verify(findChild(detail, "chat-message-list").visible);
        tryCompare(detail.threadHost, "highlightedId", id, 3000);
        verify(!detail.searching);
    }

    function test_files_tab_data() {
        return [
            {tag: "failure", status: 500, items: null, message: "Could not load shared items."},
            {tag: "empty", status: 200, items: [], message: "Nothing has been shared in this conversation yet."},
            {tag: "sizes", status: 200, message: "", items: [
                {messageId: "m-1", name: "empty.txt", category: "FILE", sizeBytes: 0},
                {messageId: "m-2", name: "small.txt", category: "FILE", sizeBytes: 1025},
                {messageId: "m-3", name: "almost.bin", category: "other", sizeBytes: 1048575},
                {messageId: "m-4", name: "exact.bin", category: "FILE", sizeBytes: 1048576},
                {messageId: "m-5", name: "https://example.com/board", category: "link"},
                {messageId: "m-6", name: "مخطط.png", category: "MEDIA", sizeBytes: 2411724}]}
        ];
    }

    // The Files tab: a failure, nothing shared, and the readable sizes; every name starts at the
    // same edge, one in Arabic too.
    function test_files_tab(data) {
        const page = testCase.openConversation("c-design-review");
        if (data.items === null)
            ChatScreensRig.refuseNext("GET", "/api/v1/channels/:c/shared-items", data.status);
        else
            ChatScreensRig.answerNextWithList("GET", "/api/v1/channels/:c/shared-items", data.items, 300);
        mouseClick(findChild(page, "tab-1"));
        tryVerify(() => findChild(page, "shared-items-tab") !== null);
        const tab = findChild(page, "shared-items-tab");
        if (data.items !== null)
            verify(findChild(tab, "shared-items-loading").visible, "a spinner while the answer is on its way");
        tryVerify(() => !findChild(tab, "shared-items-loading").visible, 5000);
        const message = findChild(tab, "shared-items-message");
        compare(message.visible, data.message !== "");
        if (data.message !== "") {
            compare(message.text, data.message);
            return;
        }
        const list = findChild(tab, "shared-items-list");
        tryCompare(list, "count", 6);
        // The lines are made when the list is laid out, as the frame is drawn.
        ChatScreensRig.renderFrame(list);
        // Sizes in the member's language's units.
        const expected = {en: ["0 KB", "2 KB", "1024 KB", "1.0 MB", "", "2.3 MB"],
                          fr: ["0 Ko", "2 Ko", "1024 Ko", "1.0 Mo", "", "2.3 Mo"]};
        for (const language of ["fr", "en"]) {
            ChatScreensRig.setFrench(language === "fr");
            for (let row = 0; row < expected[language].length; ++row) {
                const line = findChild(list, "shared-item-" + row);
                verify(line !== null);
                const size = findChild(line, "shared-item-size");
                compare(size.visible, expected[language][row] !== "", "size shown of line " + row);
                compare(size.text, expected[language][row]);
                compare(findChild(line, "shared-item-name").effectiveHorizontalAlignment, Text.AlignLeft,
                        "name of line " + row + " at the start edge");
            }
        }
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "files-tab-1280-light");

        // Back to the chat and to Files again: loaded anew.
        const before = ChatScreensRig.requestsTo("GET", "/shared-items");
        mouseClick(findChild(page, "tab-0"));
        tryVerify(() => findChild(page, "shared-items-tab") === null);
        mouseClick(findChild(page, "tab-1"));
        tryVerify(() => ChatScreensRig.requestsTo("GET", "/shared-items") === before + 1, 5000);
        tryVerify(() => findChild(page, "shared-items-list") !== null && findChild(page, "shared-items-list").count > 0,
            5000);
    }

    // The viewer opens on a tap of the picture, zooms with + and -, closes with Escape, and a
    // second opening asks the service nothing more.
    function test_viewer_opens_twice_with_one_request() {
        const page = testCase.openConversation("c-design-review");
        const picture = ChatScreensRig.pictureIn("c-design-review");
        const entry = testCase.entryWithText(page, "The new rail layout is ready for review.");
        verify(entry !== null);
        const thumbnail = findChild(entry, "attachment-" + picture.messageId + "-" + picture.fileRef);
        verify(thumbnail !== null);
        tryVerify(() => findChild(thumbnail, "attachment-picture").visible, 5000);
        compare(ChatScreensRig.requestsTo("GET", picture.fileRef + "/content"), 1);

        for (let round = 0; round < 2; ++round) {
            mouseClick(thumbnail);
            tryVerify(() => testCase.openedViewer(page) !== null, 10000); // made on first use
            const viewer = testCase.openedViewer(page);
            const image = findChild(viewer, "attachment-viewer-image");
            tryVerify(() => image.visible && image.status === Image.Ready, 5000);
            verify(!findChild(viewer, "attachment-viewer-failed").visible);
            compare(findChild(viewer, "attachment-viewer-name").text, "rail-v3.png");
            keyClick(Qt.Key_Plus);
            verify(image.scale > 1);
            keyClick(Qt.Key_Minus);
            fuzzyCompare(image.scale, 1, 0.001);
            if (round === 0) {
                ChatScreensRig.renderFrame(viewer.contentItem);
                ChatScreensRig.saveWindowScreenshot(page, "attachment-viewer-1280-light");
                keyClick(Qt.Key_Escape);
            } else {
                mouseClick(findChild(viewer, "attachment-viewer-close"));
            }
            tryVerify(() => !viewer.visible, 3000);
        }
        compare(ChatScreensRig.requestsTo("GET", picture.fileRef + "/content"), 1);
    }

    // A picture whose bytes no standard decoder reads shows the failure text; a click beside
    // it closes the viewer.
    function test_viewer_undecodable() {
        const id = ChatScreensRig.addFiles("dm-ada-bo", "u-bo", "",
            [{name: "diagram.svg", mime: "image/svg+xml", sizeBytes: 120,
              content: "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"}]);
        const page = testCase.openConversation("dm-ada-bo");
        const list = findChild(page, "chat-message-list");
        tryVerify(() => list.thread.rowOf(id) >= 0, 5000);
        list.positionViewAtIndex(list.thread.rowOf(id), ListView.Contain);
        ChatScreensRig.renderFrame(list);
        const bubble = findChild(list.itemAtIndex(list.thread.rowOf(id)), "message-" + id);
        const thumbnail = findChild(bubble, "attachment-thumbnail");
        verify(thumbnail !== null && thumbnail.visible);
        mouseClick(thumbnail);
        tryVerify(() => testCase.openedViewer(page) !== null, 10000); // made on first use
        const viewer = testCase.openedViewer(page);
        tryVerify(() => findChild(viewer, "attachment-viewer-failed").visible, 5000);
        verify(!findChild(viewer, "attachment-viewer-image").visible);
        mouseClick(viewer.contentItem, 40, viewer.height - 40);
        tryVerify(() => !viewer.visible, 3000);
    }

    // Who reacted: a person the directory cannot name is an unknown user.
    function test_reactions_with_an_unknown_user() {
        const page = testCase.openConversation("dm-ada-bo");
        const entry = testCase.entryWithText(page, "The cursor is behind the journal floor, so it needs a snapshot.");
        verify(entry !== null);
        ChatScreensRig.addReaction(entry.messageId, "💡", "u-nobody");
        const chip = findChild(entry, "reaction-💡");
        verify(chip !== null);
        mouseClick(chip, chip.width / 2, chip.height / 2, Qt.RightButton);
        const dialog = findChild(testCase.overlay(page), "reaction-details-dialog");
        verify(dialog !== null);
        tryVerify(() => !findChild(dialog, "reaction-details-loading").visible, 5000);
        const group = findChild(dialog, "reaction-details-💡");
        verify(group !== null);
        compare(findChild(group, "reaction-details-heading").text, "💡  2");
        const names = [];
        for (let i = 0; i < group.children.length; ++i) {
            if (group.children[i].objectName === "reaction-details-person")
                names.push(group.children[i].text);
        }
        compare(names, ["Bo Marsh", "Unknown user"]);
        verify(ChatScreensRig.requestsTo("GET", entry.messageId + "/reactions") >= 1);
        ChatScreensRig.renderFrame(dialog);
        ChatScreensRig.saveWindowScreenshot(page, "reaction-details-1280-light");
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(testCase.overlay(page), "reaction-details-dialog") === null, 3000);
    }

    // The drafts of Ada: one in a known conversation, one in a conversation the chat store has
    // never heard of, which still opens.
    function test_drafts_dialog() {
        const page = testCase.openConversation("dm-ada-bo");
        // Made once the chat store holds the conversation list: it never hears of this one.
        const unheard = ChatScreensRig.unheardConversationWithDraft("Half a thought about the launch");
        mouseClick(findChild(page, "chat-rail-drafts"));
        const dialog = findChild(testCase.overlay(page), "drafts-dialog");
        verify(dialog !== null);
        tryVerify(() => !findChild(dialog, "drafts-loading").visible, 5000);
        const known = findChild(dialog, "draft-c-design-review");
        verify(known !== null);
        compare(findChild(known, "draft-title").text, "design-review");
        compare(findChild(known, "draft-body").text, "Let's also check the focus ring on");
        const stranger = findChild(dialog, "draft-" + unheard);
        verify(stranger !== null);
        compare(findChild(stranger, "draft-title").text, "Conversation");
        ChatScreensRig.renderFrame(dialog);
        ChatScreensRig.saveWindowScreenshot(page, "drafts-1280-light");
        mouseClick(stranger);
        tryVerify(() => findChild(testCase.overlay(page), "drafts-dialog") === null, 3000);
        tryCompare(ChatScreensRig, "location", "/chat/" + unheard, 3000);
    }

    // A draft picked is there to be written on: its conversation's composer has the keyboard.
    function test_draft_picked_takes_the_keyboard_to_its_composer() {
        const page = testCase.openConversation("dm-ada-bo");
        mouseClick(findChild(page, "chat-rail-drafts"));
        const dialog = findChild(testCase.overlay(page), "drafts-dialog");
        tryVerify(() => findChild(dialog, "draft-c-design-review") !== null, 5000);
        mouseClick(findChild(dialog, "draft-c-design-review"));
        tryCompare(ChatScreensRig, "location", "/chat/c-design-review", 3000);
        const editor = findChild(page, "chat-composer-editor");
        tryVerify(() => editor.text === "Let's also check the focus ring on" && editor.activeFocus, 5000);
    }

    // A conversation id with characters an address reserves goes to its own conversation.
    function test_draft_of_an_id_to_encode() {
        const page = testCase.openConversation("dm-ada-bo");
        const unheard = ChatScreensRig.unheardConversationWithDraft("Odd one", "g-odd #1?x/");
        mouseClick(findChild(page, "chat-rail-drafts"));
        const dialog = findChild(testCase.overlay(page), "drafts-dialog");
        tryVerify(() => findChild(dialog, "draft-" + unheard) !== null, 5000);
        mouseClick(findChild(dialog, "draft-" + unheard));
        tryVerify(() => findChild(testCase.overlay(page), "drafts-dialog") === null, 3000);
        tryCompare(ChatScreensRig, "location", "/chat/" + encodeURIComponent(unheard), 3000);
        compare(page.routeId, unheard);
    }

    function test_drafts_failure() {
        const page = testCase.openConversation("dm-ada-bo");
        ChatScreensRig.refuseNext("GET", "/api/v1/me/drafts", 500);
        mouseClick(findChild(page, "chat-rail-drafts"));
        const dialog = findChild(testCase.overlay(page), "drafts-dialog");
        tryVerify(() => findChild(dialog, "drafts-failed").visible, 5000);
        verify(!findChild(dialog, "drafts-empty").visible);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(testCase.overlay(page), "drafts-dialog") === null, 3000);
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // The search with results, at the phone's and the desktop's widths, light and dark.
    function test_screenshots(data) {
        ChatScreensRig.setDark(data.dark);
        const page = testCase.openConversation("c-design-review", data.width);
        let panel = null;
        if (data.width === 600) {
            const detail = findChild(page, "mobile-chat-detail");
            mouseClick(findChild(detail, "mobile-chat-search"));
            tryVerify(() => findChild(detail, "conversation-search-panel") !== null);
            panel = findChild(detail, "conversation-search-panel");
        } else {
            panel = createTemporaryObject(panelComponent, page, {
                x: page.width - 340, cubit: page.cubit, participants: testCase.participantsOf(page)});
        }
        panel.search.query = "rail";
        tryVerify(() => testCase.hitIds(panel).length > 0);
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveWindowScreenshot(page, "search-" + data.width + "-" + (data.dark ? "dark" : "light"));
    }
}
