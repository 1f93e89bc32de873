import QtQuick
import QtTest
import Vesk.App
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.More

// The saved messages dialog over the sample world, where Ada has saved the pinned messages of
// two channels: its rows at the three widths in both palettes and languages, unsave (the
// service's bookmark goes too, so a reload does not bring the message back), a refused unsave
// (the entry comes back where it was), a message listed twice, and the empty state.
TestCase {
    id: testCase

    name: "SavedMessages"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: ownerComponent

        Item {}
    }

    Component {
        id: routeComponent

        SavedMessagesDialogRoute {}
    }

    function init() {
        ChatScreensRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    // Loads the chat as the chat page does, which fills the chat store's saved messages.
    function loadChat() {
        const owner = createTemporaryObject(ownerComponent, testCase);
        const cubit = AppScope.createChatCubit(owner, "");
        verify(cubit !== null);
        tryVerify(() => cubit.state.status !== ChatEnums.Loading && ChatScreensRig.nothingInFlight(), 10000);
        return cubit;
    }

    function openDialog() {
        const route = createTemporaryObject(routeComponent, testCase);
        route.open();
        tryVerify(() => route.opened);
        const dialog = findChild(testCase.Window.contentItem, "savedMessagesDialog");
        verify(dialog !== null);
        verify(dialog.cubit !== null);
        ChatScreensRig.renderFrame(dialog);
        return {route: route, dialog: dialog};
    }

    function rows(dialog) {
        const list = findChild(dialog, "savedMessagesList");
        const found = [];
        for (let i = 0; i < list.children.length; ++i) {
            const child = list.children[i];
            if (child.objectName.startsWith("saved-"))
                found.push(child);
        }
        return found;
    }

    function rowIds(dialog) {
        return testCase.rows(dialog).map(row => row.messageId);
    }

    function unsave(dialog, messageId) {
        const row = testCase.rows(dialog).find(r => r.messageId === messageId);
        verify(row !== undefined, messageId + " is listed");
        mouseClick(findChild(row, "unsave"));
    }

    function test_layouts_data() {
        const data = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                data.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark, french: false});
        }
        data.push({tag: "1280 light French", width: 1280, dark: false, french: true});
        return data;
    }

    // Every saved message of the store, newest first, with its author, conversation and text.
    function test_layouts(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        ChatScreensRig.setDark(data.dark);
        ChatScreensRig.setFrench(data.french);
        testCase.loadChat();
        const opened = testCase.openDialog();
        const dialog = opened.dialog;
        compare(findChild(dialog, "dialogTitle").text, data.french ? "Enregistrés" : "Saved");
        compare(findChild(dialog, "closeSavedMessages").label, data.french ? "Fermer" : "Close");
        compare(findChild(dialog, "dialogClose").tooltip, data.french ? "Fermer" : "Close");
        verify(!findChild(dialog, "savedMessagesEmpty").visible);
        const saved = testCase.rows(dialog);
        verify(saved.length >= 2, "the sample's bookmarks are listed");
        compare(saved.length, dialog.cubit.state.count);
        for (const row of saved) {
            const caption = findChild(row, "savedCaption").text;
            verify(caption === row.author.name + (data.french ? " · Dans " : " · In ") + row.conversationName, caption);
            verify(row.conversationName !== "", "the conversation is named");
            compare(findChild(row, "savedText").text, row.text);
            compare(findChild(row, "unsave").tooltip, data.french ? "Ne plus enregistrer" : "Unsave");
        }
        compare(dialog.width, 600);
        ChatScreensRig.saveWindowScreenshot(dialog,
            "saved-messages-" + data.width + "-" + (data.dark ? "dark" : "light") + (data.french ? "-fr" : ""));
        mouseClick(findChild(dialog, "closeSavedMessages"));
        tryVerify(() => !opened.route.visible);
    }

    // Unsave drops the row at once and removes the bookmark on the service, so the next load
    // of the chat does not bring it back.
    function test_unsave_removes_the_services_bookmark() {
        testCase.loadChat();
        let opened = testCase.openDialog();
        const before = testCase.rowIds(opened.dialog);
        const gone = before[0];
        testCase.unsave(opened.dialog, gone);
        compare(testCase.rowIds(opened.dialog), before.slice(1));
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/" + gone + "/bookmark") === 1);
        tryVerify(() => ChatScreensRig.nothingInFlight());
        verify(!opened.dialog.cubit.state.failed);
        opened.route.close();
        tryVerify(() => !opened.route.visible);

        testCase.loadChat();
        opened = testCase.openDialog();
        compare(testCase.rowIds(opened.dialog), before.slice(1));
    }

    // A refused unsave puts the entry back where it was.
    function test_a_refused_unsave_puts_the_entry_back() {
        testCase.loadChat();
        const opened = testCase.openDialog();
        const before = testCase.rowIds(opened.dialog);
        ChatScreensRig.refuseNext("DELETE", "/api/v1/messages/:m/bookmark", 503);
        testCase.unsave(opened.dialog, before[1]);
        compare(testCase.rowIds(opened.dialog), [before[0]].concat(before.slice(2)));
        tryVerify(() => opened.dialog.cubit.state.failed);
        compare(testCase.rowIds(opened.dialog), before);
        // Still saved on the service and in the store: the next opening lists it too.
        opened.route.close();
        tryVerify(() => !opened.route.visible);
        compare(testCase.rowIds(testCase.openDialog().dialog), before);
    }

    // A message the service lists twice is unsaved in one go; the last one leaves the empty state.
    function test_a_message_saved_twice_and_the_empty_state_data() {
        return [{tag: "English", french: false}, {tag: "French", french: true}];
    }

    function test_a_message_saved_twice_and_the_empty_state(data) {
        ChatScreensRig.setFrench(data.french);
        const entry = {messageId: "m-twice", channelId: "c-release-train", authorId: "u-bo",
            preview: "Ship it on Thursday", bookmarkedAt: "2026-12-14T09:00:00Z"};
        ChatScreensRig.answerNext("GET", "/api/v1/me/vesk/bookmarks", {items: [entry, entry]}, 0);
        testCase.loadChat();
        const opened = testCase.openDialog();
        compare(testCase.rowIds(opened.dialog), ["m-twice", "m-twice"]);
        testCase.unsave(opened.dialog, "m-twice");
        compare(testCase.rows(opened.dialog).length, 0);
        const empty = findChild(opened.dialog, "savedMessagesEmpty");
        verify(empty.visible);
        compare(findChild(empty, "emptyTitle").text, data.french ? "Aucun message enregistré" : "No saved messages");
        compare(findChild(empty, "emptyMessage").text, data.french ? "Les messages que vous enregistrez se retrouvent ici."
                                                                   : "Messages you save show up here.");
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/messages/m-twice/bookmark") === 1);
        tryVerify(() => ChatScreensRig.nothingInFlight());
        ChatScreensRig.saveWindowScreenshot(opened.dialog, "saved-messages-empty" + (data.french ? "-fr" : ""));
    }
}
