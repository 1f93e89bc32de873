import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The in-meeting side panels over the real container and the stand-in, signed in as Ada: the
// frame docked beside the stage and in the phone's sheet, the meeting chat (the channel's own
// conversation in a live meeting, the small chat in a demonstration), the apps with the notes and
// the quick poll, and screenshots of each panel at phone and desktop widths in both palettes.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"
    property size windowSize: Qt.size(0, 0)

    name: "SidePanels"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        InMeetingPage {}
    }

    TextMetrics {
        id: hintMetrics
    }

    QtObject {
        id: hintWidth

        function advanceWidth(text, font) {
            hintMetrics.font = font;
            hintMetrics.text = text;
            return hintMetrics.advanceWidth;
        }
    }

    Component {
        id: messageComponent

        MeetingChatMessage {
            width: 300
        }
    }

    function init() {
        MeetingScreensRig.reset();
    }

    function cleanup() {
        const window = testCase.Window.window;
        if (testCase.windowSize.width > 0 && window !== null) {
            window.width = testCase.windowSize.width;
            window.height = testCase.windowSize.height;
            testCase.windowSize = Qt.size(0, 0);
        }
    }

    // The window takes the page's size, so pop-ups (the sheet above all) fill it as on a phone.
    function fitWindow(width, height) {
        const window = testCase.Window.window;
        testCase.windowSize = Qt.size(window.width, window.height);
        window.width = width;
        window.height = height;
    }

    function openPage(holder, width, height) {
        MeetingScreensRig.go("/meeting/" + testCase.conversation);
        const properties = {width: width === undefined ? testCase.width : width,
                            height: height === undefined ? testCase.height : height, cubit: holder};
        const page = createTemporaryObject(pageComponent, testCase, properties);
        verify(page !== null);
        MeetingScreensRig.renderFrame(page);
        return page;
    }

    function demoPage(width, height) {
        return testCase.openPage(MeetingScreensRig.demoMeeting(3), width, height);
    }

    function livePage(present) {
        const page = testCase.openPage(MeetingScreensRig.liveMeeting(testCase.conversation, present));
        tryVerify(() => MeetingSceneRules.connected(page.cubit.state), 15000);
        tryVerify(() => page.cubit.state.channelId === testCase.conversation, 10000);
        return page;
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function shown(item, name) {
        const found = findChild(item, name);
        return found !== null && found.visible;
    }

    function overlay(page) {
        return page.Window.window.contentItem;
    }

    function popupShown(page, name) {
        const found = findChild(testCase.overlay(page), name);
        return found !== null && found.visible;
    }

    function panelOf(page) {
        return MeetingSceneRules.panelOf(page.cubit.state);
    }

    function docked(page) {
        return testCase.named(page, "meeting-docked-panel");
    }

    // Waits for the window to draw what the last action showed: until then its layouts may not
    // have placed it, and a click meant for it lands elsewhere.
    function settle(page) {
        verify(MeetingScreensRig.renderFrame(page));
    }

    // The quick poll's card once the dialog has finished opening: while it grows in, its controls
    // are not yet where a click aims.
    function pollCard(page) {
        tryVerify(() => testCase.popupShown(page, "meeting-quick-poll-card"));
        const dialog = testCase.named(testCase.overlay(page), "meeting-quick-poll-dialog");
        tryVerify(() => dialog.opacity === 1 && dialog.scale === 1);
        testCase.settle(page);
        return testCase.named(testCase.overlay(page), "meeting-quick-poll-card");
    }

    // Presses a toolbar button; one past a phone's width is first scrolled into view, as the
    // member would scroll the toolbar to reach it.
    function pressToolbar(page, name) {
        const button = testCase.named(page, name);
        const centre = testCase.named(page, "meeting-toolbar-centre");
        const left = button.mapToItem(centre, 0, 0).x;
        if (left < 0 || left + button.width > centre.width) {
            const inContent = button.mapToItem(centre.contentItem, 0, 0).x;
            centre.contentX = Math.max(0, Math.min(centre.contentWidth - centre.width,
                                                   inContent + button.width + 8 - centre.width));
            testCase.settle(page);
        }
        mouseClick(button);
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    function focusField(field) {
        testCase.settle(field);
        mouseClick(field);
        tryVerify(() => field.editorItem !== null && field.editorItem.activeFocus);
    }

    // ---- The frame ----------------------------------------------------------------------------

    function test_dockedFrameShowsThePanelOfEachButton_data() {
        return [
            {tag: "chat", button: "meeting-toolbar-chat", panel: 1, title: "Meeting chat", french: "Conversation de réunion",
             body: "meeting-chat-panel"},
            {tag: "people", button: "meeting-toolbar-people", panel: 2, title: "Participants", french: "Participants",
             body: "meeting-participants-panel"},
            {tag: "apps", button: "meeting-toolbar-apps", panel: 3, title: "Apps", french: "Applications",
             body: "meeting-apps-panel"},
            {tag: "app", button: "meeting-toolbar-app", panel: 4, title: "App name", french: "App name",
             body: "meeting-app-panel"},
        ];
    }

    function test_dockedFrameShowsThePanelOfEachButton(data) {
        const page = testCase.demoPage();
        const frame = testCase.docked(page);
        verify(!frame.visible);
        const stage = testCase.named(page, "meeting-stage");
        const fullStage = stage.width;
        mouseClick(testCase.named(page, data.button));
        compare(testCase.panelOf(page), data.panel);
        tryVerify(() => frame.visible);
        compare(frame.width, 320);
        tryCompare(stage, "width", fullStage - 320);
        compare(testCase.named(frame, "meeting-side-panel-title").text, data.title);
        verify(testCase.named(frame, data.body).visible);
        verify(testCase.named(page, data.button).active);
        MeetingScreensRig.setFrench(true);
        tryCompare(testCase.named(frame, "meeting-side-panel-title"), "text", data.french);
        // The same button closes it again.
        mouseClick(testCase.named(page, data.button));
        compare(testCase.panelOf(page), 0);
        tryVerify(() => !frame.visible);
        tryCompare(stage, "width", fullStage);
    }

    // Another panel's button replaces the body; Close in the title bar closes.
    function test_anotherButtonReplacesThePanelAndCloseCloses() {
        const page = testCase.demoPage();
        const frame = testCase.docked(page);
        mouseClick(testCase.named(page, "meeting-toolbar-apps"));
        tryVerify(() => testCase.shown(frame, "meeting-apps-panel"));
        mouseClick(testCase.named(page, "meeting-toolbar-chat"));
        compare(testCase.panelOf(page), 1);
        tryVerify(() => testCase.shown(frame, "meeting-chat-panel"));
        tryVerify(() => findChild(frame, "meeting-apps-panel") === null);
        mouseClick(testCase.named(frame, "meeting-side-panel-close"));
        compare(testCase.panelOf(page), 0);
        tryVerify(() => !frame.visible);
    }

    // Detach from its button and from the menu opens the same explanation; closing it leaves the
    // panel as it was. The menu's Close closes the panel.
    function test_detachAndTheHeaderMenu() {
        const page = testCase.demoPage();
        const frame = testCase.docked(page);
        mouseClick(testCase.named(page, "meeting-toolbar-apps"));
        tryVerify(() => frame.visible);
        mouseClick(testCase.named(frame, "meeting-side-panel-detach"));
        tryVerify(() => testCase.popupShown(page, "meeting-detach-card"));
        const dialog = testCase.named(testCase.overlay(page), "meeting-detach-card");
        compare(testCase.named(dialog, "dialogTitle").text, "Detach");
        mouseClick(testCase.named(dialog, "meeting-detach-close"));
        tryVerify(() => !testCase.popupShown(page, "meeting-detach-card"));
        compare(testCase.panelOf(page), 3);

        mouseClick(testCase.named(frame, "meeting-side-panel-more"));
        tryVerify(() => testCase.popupShown(page, "meeting-side-panel-menu"));
        mouseClick(testCase.named(testCase.overlay(page), "meeting-side-panel-menu-detach"));
        tryVerify(() => !testCase.popupShown(page, "meeting-side-panel-menu"));
        tryVerify(() => testCase.popupShown(page, "meeting-detach-card"));
        // The dialog's own close control closes it too.
        mouseClick(testCase.named(testCase.named(testCase.overlay(page), "meeting-detach-card"), "dialogClose"));
        tryVerify(() => !testCase.popupShown(page, "meeting-detach-card"));
        compare(testCase.panelOf(page), 3);
        verify(frame.visible);

        mouseClick(testCase.named(frame, "meeting-side-panel-more"));
        tryVerify(() => testCase.popupShown(page, "meeting-side-panel-menu"));
        mouseClick(testCase.named(testCase.overlay(page), "meeting-side-panel-menu-close"));
        tryCompare(frame, "visible", false);
        compare(testCase.panelOf(page), 0);
    }

    // On a phone the open panel lives in a sheet without title bar; however the sheet goes, the
    // meeting's panel is none again, and nothing is docked meanwhile.
    function test_phoneSheet() {
        testCase.fitWindow(420, 800);
        const page = testCase.demoPage(420, 800);
        mouseClick(testCase.named(page, "meeting-toolbar-chat"));
        compare(testCase.panelOf(page), 1);
        tryVerify(() => testCase.popupShown(page, "meeting-panel-sheet"));
        const sheet = testCase.named(testCase.overlay(page), "meeting-panel-sheet");
        // 0.6 of the window's height.
        tryCompare(testCase.named(testCase.overlay(page), "meeting-side-panel"), "height", 480);
        verify(!testCase.docked(page).visible);
        const body = testCase.named(testCase.overlay(page), "meeting-chat-panel");
        verify(body.visible);
        for (const name of ["meeting-side-panel-title-bar", "meeting-side-panel-more", "meeting-side-panel-detach",
                            "meeting-side-panel-close"])
            verify(!testCase.shown(testCase.overlay(page), name), name);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !testCase.popupShown(page, "meeting-panel-sheet"));
        compare(testCase.panelOf(page), 0);
        // Opened again, with another panel: the sheet keeps the panel it opened with.
        mouseClick(testCase.named(page, "meeting-toolbar-apps"));
        tryVerify(() => testCase.popupShown(page, "meeting-panel-sheet"));
        tryVerify(() => testCase.shown(testCase.overlay(page), "meeting-apps-panel"));
        verify(!testCase.docked(page).visible);
        sheet.close();
        tryVerify(() => testCase.panelOf(page) === 0);
    }

    // ---- The meeting chat ---------------------------------------------------------------------

    // The demonstration's small chat: spaces alone are not sent and stay typed; a message goes
    // trimmed, labelled with its time only, and empties the field.
    function test_demoChatSendsTrimmedTextOnly() {
        const page = testCase.demoPage();
        mouseClick(testCase.named(page, "meeting-toolbar-chat"));
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "meeting-chat-fallback"));
        const list = testCase.named(frame, "meeting-chat-messages");
        const field = testCase.named(frame, "meeting-chat-input");
        testCase.focusField(field);
        testCase.typeText("   ");
        keyClick(Qt.Key_Return);
        mouseClick(testCase.named(frame, "meeting-chat-send"));
        compare(list.count, 0);
        compare(field.text, "   ");
        testCase.focusField(field);
        testCase.typeText("Hello all  ");
        keyClick(Qt.Key_Return);
        tryCompare(list, "count", 1);
        compare(field.text, "");
        // The list makes its rows when it is next laid out.
        tryVerify(() => findChild(frame, "meeting-chat-message-meeting-1") !== null);
        const drawn = testCase.named(frame, "meeting-chat-message-meeting-1");
        compare(testCase.named(drawn, "meeting-chat-message-text").text, "Hello all");
        // The member's own message: its time alone, no name.
        const label = testCase.named(drawn, "meeting-chat-message-label").text;
        verify(/^\d{1,2}:\d{2}/.test(label), label);
        verify(label.indexOf("Ada") < 0, label);
        verify(!testCase.named(drawn, "meeting-chat-message-delivery").visible);
        // It sits at the end of the panel.
        const bubble = testCase.named(drawn, "meeting-chat-message-text");
        const right = bubble.mapToItem(list, bubble.width + 12, 0).x;
        verify(Math.abs(right - (list.width - 12)) < 1, right);
        // The Send button sends too.
        testCase.typeText("Second");
        mouseClick(testCase.named(frame, "meeting-chat-send"));
        tryCompare(list, "count", 2);
        compare(field.text, "");
    }

    function test_messageLabelAndDelivery_data() {
        return [
            {tag: "pending", delivery: 0, shown: true, text: "Sending…", danger: false},
            {tag: "sent", delivery: 1, shown: false, text: "", danger: false},
            {tag: "failed", delivery: 2, shown: true, text: "Not sent", danger: true},
        ];
    }

    function test_messageLabelAndDelivery(data) {
        const message = createTemporaryObject(messageComponent, testCase, {
            messageId: "m1", text: "On my way", label: "10:02", own: true, delivery: data.delivery});
        verify(message !== null);
        const delivery = testCase.named(message, "meeting-chat-message-delivery");
        compare(delivery.visible, data.shown);
        if (data.shown) {
            compare(delivery.text, data.text);
            compare(Qt.colorEqual(delivery.color, FluentTheme.colors.dangerForeground), data.danger);
        }
    }

    // In a live meeting the chat is the channel's own conversation, without call buttons; the
    // meeting follows its channel before, while and after the panel is open: a colleague's
    // message raises the unread dot, and opening the chat clears it.
    function test_liveChatIsTheChannelConversation() {
        const page = testCase.livePage(["u-bo"]);
        const chatButton = testCase.named(page, "meeting-toolbar-chat");
        tryVerify(() => MeetingScreensRig.realtimeWatches(testCase.conversation), 10000);
        MeetingScreensRig.colleagueWrites(testCase.conversation, "u-bo", "Before the panel");
        tryVerify(() => page.cubit.state.hasUnreadChat, 10000);
        verify(chatButton.badge);
        mouseClick(chatButton);
        verify(!page.cubit.state.hasUnreadChat);
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "chat-canvas"), 10000);
        verify(findChild(frame, "meeting-chat-fallback") === null);
        verify(testCase.shown(frame, "chat-header"));
        verify(!testCase.shown(frame, "chat-header-video"));
        verify(!testCase.shown(frame, "chat-header-audio"));
        mouseClick(testCase.named(frame, "meeting-side-panel-close"));
        tryVerify(() => findChild(page, "chat-canvas") === null);
        verify(!page.cubit.state.hasUnreadChat);
        verify(MeetingScreensRig.realtimeWatches(testCase.conversation));
        MeetingScreensRig.colleagueWrites(testCase.conversation, "u-bo", "After the panel");
        tryVerify(() => page.cubit.state.hasUnreadChat, 10000);
        tryVerify(() => chatButton.badge);
        // Opened and closed again: still followed.
        mouseClick(chatButton);
        tryVerify(() => testCase.shown(frame, "chat-canvas"), 10000);
        mouseClick(chatButton);
        MeetingScreensRig.colleagueWrites(testCase.conversation, "u-bo", "Once more");
        tryVerify(() => page.cubit.state.hasUnreadChat, 10000);
    }

    function test_chatHeaderAndComposerInANarrowPanel_data() {
        const rows = [];
        for (const width of [1280, 320]) {
            for (const french of [false, true]) {
                for (const dark of [false, true])
                    rows.push({tag: (width < 640 ? "phone-320" : "docked") + "-" + (french ? "French" : "English") + "-"
                                   + (dark ? "dark" : "light"), width: width, french: french, dark: dark});
            }
        }
        return rows;
    }

    // In the docked panel's 320 and on a phone of 320, the conversation's header keeps its buttons
    // whole and clear of the line on their left; the title keeps its first letters and gives way
    // to the tabs, which scroll to show each tab whole (the focused one too); the composer's field
    // keeps its whole hint, its actions going under it.
    function test_chatHeaderAndComposerInANarrowPanel(data) {
        MeetingScreensRig.setFrench(data.french);
        MeetingScreensRig.setDark(data.dark);
        const phone = data.width < 640;
        if (phone)
            testCase.fitWindow(data.width, 800);
        const page = testCase.openPage(MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo"]), data.width,
                                       phone ? 800 : 720);
        tryVerify(() => MeetingSceneRules.connected(page.cubit.state), 15000);
        tryVerify(() => page.cubit.state.channelId === testCase.conversation, 15000);
        testCase.pressToolbar(page, "meeting-toolbar-chat");
        const where = phone ? testCase.overlay(page) : testCase.docked(page);
        tryVerify(() => testCase.shown(where, "chat-canvas"), 10000);
        tryVerify(() => {
            const sheet = findChild(testCase.overlay(page), "meeting-panel-sheet");
            return sheet === null || !sheet.visible || sheet.slide === 0;
        });
        testCase.settle(page);
        const header = testCase.named(where, "chat-header");
        const line = testCase.named(header, "chat-header-line");
        const title = testCase.named(header, "chat-header-title");
        verify(header.width <= 320);
        const buttons = ["chat-header-threads", "chat-header-search"].map(name => testCase.named(header, name))
            .filter(button => button.visible);
        verify(buttons.length > 0);
        for (const button of buttons) {
            compare(button.width, button.implicitWidth);
            compare(button.height, button.implicitHeight);
            verify(line.mapToItem(header, line.width, 0).x <= button.mapToItem(header, 0, 0).x);
        }
        verify(line.clip);
        verify(title.width >= Math.min(title.implicitWidth, 72), title.width);
        verify(title.width < title.implicitWidth);
        verify(title.truncated);

        const scroller = testCase.named(header, "chat-header-tab-scroller");
        const strip = testCase.named(header, "chat-header-tabs");
        verify(scroller.mapToItem(header, scroller.width, 0).x <= line.mapToItem(header, line.width, 0).x + 0.5);
        verify(scroller.width > 0);
        verify(scroller.contentWidth > scroller.width);
        verify(scroller.interactive);
        // The last tab, reached by the keyboard, is scrolled whole into view (a tab wider than the
        // view shows its start); the first again too.
        const last = testCase.named(strip, "tab-2");
        const first = testCase.named(strip, "tab-0");
        const inView = tab => {
            const left = tab.mapToItem(scroller, 0, 0).x;
            if (tab.width + 16 > scroller.width)
                return left >= -0.5 && left <= 8.5;
            return left >= -0.5 && left + tab.width <= scroller.width + 0.5;
        };
        verify(!inView(last));
        last.children[0].forceActiveFocus(Qt.TabFocusReason);
        tryVerify(() => inView(last));
        first.children[0].forceActiveFocus(Qt.BacktabFocusReason);
        tryVerify(() => inView(first));
        compare(scroller.contentX, 0);

        const editor = testCase.named(where, "chat-composer-editor");
        const hint = editor.placeholderText;
        compare(hint, data.french ? "Taper un message" : "Type a message");
        const row = testCase.named(where, "composer-input-row");
        verify(row.narrow);
        verify(editor.width - editor.leftPadding - editor.rightPadding >= hintWidth.advanceWidth(hint, editor.font),
               editor.width);
        const send = testCase.named(where, "chat-composer-send");
        verify(send.mapToItem(row, 0, 0).y >= editor.mapToItem(row, 0, editor.height).y);
        testCase.settle(page);
        verify(MeetingScreensRig.saveWindowScreenshot(page, "side-panel-chat-narrow-" + data.tag) !== "");
    }

    // ---- Apps, notes and the quick poll ---------------------------------------------------------

    function test_pollTilesOpenTheSamePoll_data() {
        return [
            {tag: "polls", tile: "meeting-app-polls", end: "send"},
            {tag: "app name", tile: "meeting-app-sample", end: "send"},
            {tag: "cancel", tile: "meeting-app-polls", end: "cancel"},
            {tag: "close control", tile: "meeting-app-sample", end: "close"},
        ];
    }

    // Send waits for a choice, and only Send tells the scene "Answer sent".
    function test_pollTilesOpenTheSamePoll(data) {
        const page = testCase.demoPage();
        mouseClick(testCase.named(page, "meeting-toolbar-apps"));
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        testCase.settle(page);
        mouseClick(testCase.named(frame, data.tile));
        const card = testCase.pollCard(page);
        compare(testCase.named(card, "dialogTitle").text, "Quick poll");
        const send = testCase.named(card, "meeting-quick-poll-send");
        verify(!send.enabled);
        mouseClick(send);
        verify(testCase.popupShown(page, "meeting-quick-poll-card"));
        mouseClick(testCase.named(card, "meeting-quick-poll-option-1"));
        tryVerify(() => send.enabled);
        if (data.end === "send")
            mouseClick(send);
        else if (data.end === "cancel")
            mouseClick(testCase.named(card, "meeting-quick-poll-cancel"));
        else
            mouseClick(testCase.named(card, "dialogClose"));
        tryVerify(() => !testCase.popupShown(page, "meeting-quick-poll-card"));
        if (data.end === "send") {
            tryCompare(testCase.named(page, "meeting-notice"), "text", "Answer sent");
        } else {
            // The dialog has finished: whatever it would have said is said by now.
            verify(!testCase.shown(page, "meeting-notice"));
        }
        compare(testCase.panelOf(page), 3);
    }

    // The sample app's Quick poll, in French.
    function test_appPanelQuickPoll() {
        MeetingScreensRig.setFrench(true);
        const page = testCase.demoPage();
        mouseClick(testCase.named(page, "meeting-toolbar-app"));
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "meeting-app-panel"));
        compare(testCase.named(frame, "meeting-side-panel-title").text, "App name");
        const button = testCase.named(frame, "meeting-app-quick-poll");
        compare(button.label, "Sondage rapide");
        mouseClick(button);
        const card = testCase.pollCard(page);
        compare(testCase.named(card, "meeting-quick-poll-option-2").label, "Jeudi matin");
        mouseClick(testCase.named(card, "meeting-quick-poll-option-2"));
        mouseClick(testCase.named(card, "meeting-quick-poll-send"));
        tryCompare(testCase.named(page, "meeting-notice"), "text", "Réponse envoyée");
    }

    // Back from either app returns to the four tiles; the panel opened again starts there too.
    function test_backAndReopenReturnToTheTiles_data() {
        return [
            {tag: "whiteboard", tile: "meeting-app-whiteboard", frame: "meeting-app-frame-whiteboard", title: "Whiteboard"},
            {tag: "notes", tile: "meeting-app-notes", frame: "meeting-app-frame-notes", title: "Notes"},
        ];
    }

    function test_backAndReopenReturnToTheTiles(data) {
        const page = testCase.demoPage();
        const apps = testCase.named(page, "meeting-toolbar-apps");
        mouseClick(apps);
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        testCase.settle(page);
        mouseClick(testCase.named(frame, data.tile));
        tryVerify(() => testCase.shown(frame, data.frame));
        compare(testCase.named(frame, "meeting-app-title").text, data.title);
        mouseClick(testCase.named(frame, "meeting-app-back"));
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        testCase.settle(page);
        for (const tile of ["meeting-app-whiteboard", "meeting-app-notes", "meeting-app-polls", "meeting-app-sample"])
            verify(testCase.shown(frame, tile), tile);
        mouseClick(testCase.named(frame, data.tile));
        tryVerify(() => testCase.shown(frame, data.frame));
        mouseClick(apps);
        tryVerify(() => !frame.visible);
        mouseClick(apps);
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        // The app closed with the panel is gone once its deletion has run.
        tryVerify(() => findChild(frame, data.frame) === null);
    }

    // Notes go into the meeting at once and onto this computer after a quiet moment; the view
    // opened again shows the meeting's latest notes; cleared notes leave nothing stored.
    function test_notesAreKeptAndCleared() {
        const page = testCase.demoPage();
        const meetingId = page.cubit.state.meetingId;
        mouseClick(testCase.named(page, "meeting-toolbar-apps"));
        const frame = testCase.docked(page);
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        testCase.settle(page);
        mouseClick(testCase.named(frame, "meeting-app-notes"));
        tryVerify(() => testCase.shown(frame, "meeting-notes-field"));
        const field = testCase.named(frame, "meeting-notes-field");
        compare(field.hint, "Take notes for this meeting");
        testCase.focusField(field);
        testCase.typeText("Agenda");
        compare(page.cubit.state.notes, "Agenda");
        tryVerify(() => MeetingScreensRig.storedNotes(meetingId) === "Agenda", 5000);
        mouseClick(testCase.named(frame, "meeting-app-back"));
        tryVerify(() => testCase.shown(frame, "meeting-apps-grid"));
        testCase.settle(page);
        mouseClick(testCase.named(frame, "meeting-app-notes"));
        tryVerify(() => testCase.shown(frame, "meeting-notes-field"));
        const reopened = testCase.named(frame, "meeting-notes-field");
        compare(reopened.text, "Agenda");
        testCase.focusField(reopened);
        keyClick(Qt.Key_End);
        for (let i = 0; i < "Agenda".length; ++i)
            keyClick(Qt.Key_Backspace);
        compare(page.cubit.state.notes, "");
        tryVerify(() => MeetingScreensRig.storedNotes(meetingId) === "", 5000);
    }

    // ---- Screenshots ------------------------------------------------------------------------------

    function test_screenshots_data() {
        const rows = [];
        for (const panel of [{name: "chat", button: "meeting-toolbar-chat", live: true},
                             {name: "demo-chat", button: "meeting-toolbar-chat", live: false},
                             {name: "apps", button: "meeting-toolbar-apps", live: false},
                             {name: "notes", button: "meeting-toolbar-apps", live: false, then: "meeting-app-notes",
                              opens: "meeting-app-frame-notes"},
                             {name: "app", button: "meeting-toolbar-app", live: false}]) {
            for (const width of [1280, 420]) {
                for (const dark of [false, true]) {
                    rows.push({tag: panel.name + "-" + (width < 640 ? "phone" : "desktop") + "-" + (dark ? "dark" : "light"),
                               button: panel.button, live: panel.live, then: panel.then, opens: panel.opens, width: width,
                               dark: dark});
                }
            }
        }
        rows.push({tag: "poll-desktop-light", button: "meeting-toolbar-apps", live: false, then: "meeting-app-polls",
                   opens: "meeting-quick-poll-card", width: 1280, dark: false});
        rows.push({tag: "poll-phone-dark", button: "meeting-toolbar-apps", live: false, then: "meeting-app-polls",
                   opens: "meeting-quick-poll-card", width: 420, dark: true});
        return rows;
    }

    function test_screenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        const height = data.width < 640 ? 800 : 720;
        testCase.fitWindow(data.width, height);
        let page = null;
        if (data.live) {
            page = testCase.openPage(MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo", "u-cy"]), data.width,
                                     height);
            tryVerify(() => page.cubit.state.channelId === testCase.conversation, 15000);
        } else {
            page = testCase.demoPage(data.width, height);
        }
        testCase.pressToolbar(page, data.button);
        const where = data.width < 640 ? testCase.overlay(page) : page;
        if (data.width < 640)
            tryVerify(() => testCase.popupShown(page, "meeting-panel-sheet"));
        if (data.live)
            tryVerify(() => testCase.shown(where, "chat-canvas"), 10000);
        // Past the sheet's opening slide.
        tryVerify(() => {
            const sheet = findChild(testCase.overlay(page), "meeting-panel-sheet");
            return sheet === null || !sheet.visible || sheet.slide === 0;
        });
        if (data.then !== undefined) {
            tryVerify(() => testCase.shown(where, data.then));
            testCase.settle(page);
            mouseClick(testCase.named(where, data.then));
            tryVerify(() => testCase.shown(testCase.overlay(page), data.opens));
        }
        // Past the dialog's opening.
        tryVerify(() => {
            const poll = findChild(testCase.overlay(page), "meeting-quick-poll-dialog");
            return poll === null || !poll.visible || poll.opacity === 1;
        });
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveWindowScreenshot(page, "side-panel-" + data.tag) !== "");
    }
}
