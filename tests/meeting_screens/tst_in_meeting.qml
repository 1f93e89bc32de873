import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The in-meeting page over the real container and the stand-in, signed in as Ada: the served
// holder joining after the first frame, the stage, toolbar and banners of a live meeting whose
// media always connects, the realtime link breaking and coming back, reactions, leaving (also
// when the hang-up hangs), the keyboard, and screenshots of demonstration meetings.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"
    property size windowSize: Qt.size(0, 0)

    name: "InMeeting"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        InMeetingPage {}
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

    // The window takes the page's size, so pop-ups (dialogs and sheets) are laid out as on a phone.
    function fitWindow(width, height) {
        const window = testCase.Window.window;
        testCase.windowSize = Qt.size(window.width, window.height);
        window.width = width;
        window.height = height;
    }

    function openPage(holder, width, height) {
        MeetingScreensRig.go("/meeting/" + testCase.conversation);
        verify(pageComponent.status === Component.Ready, pageComponent.errorString());
        const properties = {width: width === undefined ? testCase.width : width,
                            height: height === undefined ? testCase.height : height};
        if (holder !== null)
            properties.cubit = holder;
        const page = createTemporaryObject(pageComponent, testCase, properties);
        verify(page !== null);
        verify(page.cubit !== null);
        MeetingScreensRig.renderFrame(page);
        return page;
    }

    function liveMeeting(present) {
        const page = testCase.openPage(MeetingScreensRig.liveMeeting(testCase.conversation, present));
        tryVerify(() => MeetingSceneRules.connected(page.cubit.state), 15000);
        return page;
    }

    function within(item, ancestor) {
        for (let at = item; at !== null; at = at.parent) {
            if (at === ancestor)
                return true;
        }
        return false;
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

    function test_servedHolderJoinsOnceAfterTheFirstFrame() {
        const page = testCase.openPage(null);
        tryVerify(() => page.cubit.state.joined, 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/join") === 1, 10000);
        // Another frame joins nothing more.
        MeetingScreensRig.renderFrame(page);
        tryVerify(() => !MeetingSceneRules.connecting(page.cubit.state), 15000);
        compare(MeetingScreensRig.requestsTo("POST", "/join"), 1);
    }

    function test_liveStageAndToolbar() {
        const page = testCase.liveMeeting(["u-bo", "u-cy", "u-dee"]);
        tryVerify(() => findChild(page, "meeting-tile-u-dee") !== null, 10000);
        for (const id of ["u-bo", "u-cy", "u-dee"])
            verify(testCase.named(page, "meeting-tile-" + id).visible, id);
        verify(findChild(page, "meeting-tile-u-ada") === null);
        compare(testCase.named(testCase.named(page, "meeting-toolbar-people"), "meeting-toolbar-count").text, "4");
        // A live meeting of a conversation has its chat button, and no apps.
        verify(testCase.named(page, "meeting-toolbar-chat").visible);
        verify(!testCase.named(page, "meeting-toolbar-apps").visible);
        verify(!testCase.shown(page, "meeting-connection-banner"));
        // Nobody shares: the gallery, and the member's own tile over it.
        verify(testCase.named(page, "meeting-gallery-grid").visible);
        verify(testCase.named(page, "meeting-self-tile").visible);
    }

    // An outage of the link lasts through its attempts to come back; its return, and only it,
    // reads the meeting again.
    function test_realtimeBreakShowsItsBannerAndResynchronisesOnce() {
        const page = testCase.liveMeeting(["u-bo"]);
        tryVerify(() => MeetingScreensRig.realtimeUp(), 10000);
        const before = MeetingScreensRig.requestsTo("GET", "/snapshot");
        MeetingScreensRig.announceRealtimeOutage(true);
        verify(testCase.shown(page, "meeting-realtime-lost-banner"));
        // Attempts to reconnect meanwhile read nothing.
        MeetingScreensRig.breakRealtime();
        tryVerify(() => !MeetingScreensRig.realtimeUp(), 10000);
        tryVerify(() => MeetingScreensRig.realtimeUp(), 15000);
        verify(testCase.shown(page, "meeting-realtime-lost-banner"));
        MeetingScreensRig.announceRealtimeOutage(false);
        verify(!testCase.shown(page, "meeting-realtime-lost-banner"));
        tryVerify(() => MeetingScreensRig.requestsTo("GET", "/snapshot") === before + 1, 10000);
        // A round trip later there is still one.
        mouseClick(testCase.named(page, "meeting-toolbar-hand"));
        tryVerify(() => page.cubit.state.handRaised, 10000);
        compare(MeetingScreensRig.requestsTo("GET", "/snapshot"), before + 1);
    }

    function test_leavingReturnsToTheConversation() {
        const page = testCase.liveMeeting(["u-bo"]);
        mouseClick(testCase.named(page, "meeting-leave"));
        tryCompare(MeetingScreensRig, "location", "/chat/" + testCase.conversation, 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/leave") === 1, 10000);
    }

    function test_leavingWhenTheHangUpHangs() {
        const page = testCase.liveMeeting(["u-bo"]);
        MeetingScreensRig.delayHangUp(60000);
        mouseClick(testCase.named(page, "meeting-leave"));
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/leave") === 1, 10000);
        // The exit runs at the limit, the hang-up still unanswered.
        tryCompare(MeetingScreensRig, "location", "/chat/" + testCase.conversation, 15000);
    }

    function test_aReactionRisesAndGoesOnce() {
        const page = testCase.liveMeeting(["u-bo"]);
        const react = testCase.named(page, "meeting-toolbar-react");
        mouseClick(react);
        tryVerify(() => findChild(page.Window.window.contentItem, "meeting-react-0") !== null);
        const thumb = findChild(page.Window.window.contentItem, "meeting-react-0");
        mouseClick(thumb);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/reactions") === 1, 10000);
        const overlay = testCase.named(page, "meeting-reactions");
        tryVerify(() => overlay.reactions.rowCount() === 1);
        // The same emoji again rises as a second pill elsewhere.
        mouseClick(react);
        tryVerify(() => findChild(page.Window.window.contentItem, "meeting-react-0").visible);
        mouseClick(findChild(page.Window.window.contentItem, "meeting-react-0"));
        tryVerify(() => overlay.reactions.rowCount() === 2);
        const pills = [];
        for (let i = 0; i < overlay.children.length; ++i) {
            if (overlay.children[i].objectName.startsWith("meeting-reaction-"))
                pills.push(overlay.children[i]);
        }
        compare(pills.length, 2);
        verify(pills[0].x !== pills[1].x);
        const start = pills[0].y;
        tryVerify(() => pills[0].y < start - 40, 5000);
        tryVerify(() => overlay.reactions.rowCount() === 0, 10000);
    }

    function test_speakingBorderKeepsTheTileInPlace() {
        const holder = MeetingScreensRig.demoMeeting(4);
        const page = testCase.openPage(holder);
        const first = testCase.named(page, "meeting-tile-u-bo");
        // The demonstration's speaker passes among the open microphones: Bo's, then Dee's.
        const second = testCase.named(page, "meeting-tile-u-dee");
        const border = testCase.named(first, "meeting-tile-border");
        verify(border.border.color.a > 0);
        compare(testCase.named(second, "meeting-tile-border").border.color.a, 0);
        const at = first.mapToItem(page, 0, 0);
        const size = Qt.size(first.width, first.height);
        MeetingScreensRig.nextSpeaker(holder);
        tryVerify(() => testCase.named(second, "meeting-tile-border").border.color.a > 0);
        compare(border.border.color.a, 0);
        compare(border.border.width, 2);
        compare(first.mapToItem(page, 0, 0), at);
        compare(Qt.size(first.width, first.height), size);
    }

    // The speaker layout names the featured participant and everyone in the strip, and only the
    // speaker carries the border.
    function test_speakerLayoutShowsWhoIsWho() {
        const holder = MeetingScreensRig.demoMeeting(4);
        const page = testCase.openPage(holder);
        MeetingSceneRules.chooseLayout(holder, 3);
        const featured = testCase.named(page, "meeting-featured-u-bo");
        tryVerify(() => featured.visible && featured.width > 0);
        compare(featured.shownName, "Bo Marsh");
        verify(testCase.named(featured, "meeting-tile-border").border.color.a > 0);
        const others = [{id: "u-cy", name: "Cy Young"}, {id: "u-dee", name: "Dee Okafor"},
                        {id: "u-eli", name: "Eli Navarro"}];
        for (const other of others) {
            const tile = testCase.named(page, "meeting-strip-" + other.id);
            verify(tile.visible, other.id);
            compare(tile.shownName, other.name);
            compare(tile.width, 120);
            compare(testCase.named(tile, "meeting-tile-border").border.color.a, 0, other.id);
        }
        verify(!testCase.named(page, "meeting-strip-u-bo").visible);
    }

    function test_toolbarLabels_data() {
        return [
            {tag: "1031", width: 1031, labels: false, more: 44, people: 52},
            {tag: "1032", width: 1032, labels: true, more: 56, people: 56},
            {tag: "1472", width: 1472, labels: true, more: 96, people: 96},
            {tag: "phone", width: 600, labels: false, more: 40, people: 48},
        ];
    }

    function test_toolbarLabels(data) {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(2), data.width);
        const more = testCase.named(page, "meeting-toolbar-more");
        compare(more.width, data.more);
        compare(testCase.named(page, "meeting-toolbar-people").width, data.people);
        compare(testCase.named(more, "meeting-toolbar-underline").visible, data.labels);
        // On a phone the leave button is its icon only.
        const leave = testCase.named(page, "meeting-leave");
        compare(leave.compact, data.width < 640);
    }

    // The chat's unread dot is drawn over its button: no button of the bar moves when it comes or
    // goes, with the labels shown or not. With labels the row stays centred in the bar, whatever
    // the width of the status's clock.
    function test_unreadDotMovesNothing_data() {
        return [{tag: "1031", width: 1031, centred: false}, {tag: "1032", width: 1032, centred: true},
                {tag: "1472", width: 1472, centred: true}];
    }

    function test_unreadDotMovesNothing(data) {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3), data.width);
        const names = ["chat", "people", "hand", "react", "view", "apps", "app", "more", "camera", "mic", "share"];
        const places = () => names.map(name => {
            const button = testCase.named(page, "meeting-toolbar-" + name);
            const at = button.mapToItem(page, 0, 0);
            return name + "@" + at.x + "," + at.y + "+" + button.width;
        });
        const chat = testCase.named(page, "meeting-toolbar-chat");
        const dot = testCase.named(chat, "meeting-toolbar-badge");
        verify(page.cubit.state.hasUnreadChat);
        verify(dot.visible);
        verify(MeetingScreensRig.renderFrame(page));
        const withDot = places();
        const elapsed = testCase.named(page, "meeting-status-elapsed");
        compare(elapsed.text, "00:00");
        const shownWidth = elapsed.width;
        // Reading the chat clears the dot; closing the panel gives the stage its width back.
        mouseClick(chat);
        tryVerify(() => !page.cubit.state.hasUnreadChat);
        mouseClick(chat);
        tryVerify(() => MeetingSceneRules.panelOf(page.cubit.state) === 0);
        verify(!dot.visible);
        verify(MeetingScreensRig.renderFrame(page));
        compare(places(), withDot);
        if (!data.centred)
            return;
        // An hour on, the clock's text is wider; the row stays.
        MeetingScreensRig.tickClock(page.cubit, 3600);
        compare(elapsed.text, "1:00:00");
        verify(elapsed.width > shownWidth);
        verify(MeetingScreensRig.renderFrame(page));
        compare(places(), withDot);
        const centre = testCase.named(page, "meeting-toolbar-centre");
        const toolbar = testCase.named(page, "meeting-toolbar");
        const middle = centre.mapToItem(toolbar, centre.width / 2, 0).x;
        verify(Math.abs(middle - toolbar.width / 2) <= 0.5, middle);
    }

    // The demonstration's share dialog once it has finished opening (while it grows in, its
    // tiles are not yet where a click aims).
    function shareDialog(page) {
        const content = page.Window.window.contentItem;
        tryVerify(() => findChild(content, "meeting-share-content-card") !== null
                  && findChild(content, "meeting-share-content-card").visible);
        const route = testCase.named(content, "meeting-share-content-dialog");
        tryVerify(() => route.opacity === 1 && route.scale === 1);
        verify(MeetingScreensRig.renderFrame(page));
        return testCase.named(content, "meeting-share-content-card");
    }

    function shareInDemo(page) {
        mouseClick(testCase.named(page, "meeting-toolbar-share"));
        mouseClick(testCase.named(testCase.shareDialog(page), "meeting-share-content-screen"));
        tryVerify(() => page.cubit.state.sharing);
    }

    // A demonstration asks what to share: any of the four kinds starts sharing (with Enter or
    // Space too), while Cancel, the close button and Escape start nothing.
    function test_demoShareDialog_data() {
        return [
            {tag: "screen", press: "meeting-share-content-screen", shares: true},
            {tag: "window", press: "meeting-share-content-window", shares: true},
            {tag: "slides", press: "meeting-share-content-slides", shares: true},
            {tag: "whiteboard", press: "meeting-share-content-whiteboard", shares: true},
            {tag: "whiteboard-keyboard", key: Qt.Key_Space, press: "meeting-share-content-whiteboard", shares: true},
            {tag: "cancel", press: "meeting-share-content-cancel", shares: false},
            {tag: "close", press: "dialogClose", shares: false},
            {tag: "escape", key: Qt.Key_Escape, shares: false},
        ];
    }

    function test_demoShareDialog(data) {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3));
        mouseClick(testCase.named(page, "meeting-toolbar-share"));
        const card = testCase.shareDialog(page);
        compare(card.width, 560);
        compare(card.title, "Share content");
        const tiles = ["screen", "window", "slides", "whiteboard"].map(name => testCase.named(card,
            "meeting-share-content-" + name));
        // Four tiles of 148, three to a row in the dialog's 512 and the last one below.
        for (const tile of tiles)
            compare(tile.width, 148);
        const at = tile => tile.mapToItem(card, 0, 0);
        tryVerify(() => at(tiles[3]).y - at(tiles[0]).y === tiles[0].height + 12);
        compare(at(tiles[1]).x - at(tiles[0]).x, 160);
        compare(at(tiles[2]).x - at(tiles[1]).x, 160);
        compare(at(tiles[3]).x, at(tiles[0]).x);
        compare(tiles.map(tile => tile.Accessible.name), ["Screen", "Window", "PowerPoint Live", "Whiteboard"]);
        if (data.key !== undefined && data.press !== undefined) {
            testCase.named(card, data.press).forceActiveFocus(Qt.TabFocusReason);
            keyClick(data.key);
        } else if (data.key !== undefined) {
            keyClick(data.key);
        } else {
            mouseClick(testCase.named(card, data.press));
        }
        const content = page.Window.window.contentItem;
        tryVerify(() => !testCase.named(content, "meeting-share-content-dialog").visible);
        if (data.shares)
            tryVerify(() => page.cubit.state.sharing);
        else
            verify(MeetingScreensRig.renderFrame(page));
        compare(page.cubit.state.sharing, data.shares);
        tryVerify(() => testCase.shown(page, "meeting-shared-stage") === data.shares);
    }

    function test_shareDialogScreenshots_data() {
        return [
            {tag: "desktop-light", width: 1280, height: 720, dark: false},
            {tag: "desktop-dark", width: 1280, height: 720, dark: true},
            {tag: "phone-light", width: 420, height: 800, dark: false},
            {tag: "phone-dark", width: 420, height: 800, dark: true},
        ];
    }

    function test_shareDialogScreenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        testCase.fitWindow(data.width, data.height);
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3), data.width, data.height);
        // On a phone Share lies past the end of the scrolling row until the keyboard reaches it.
        const share = testCase.named(page, "meeting-toolbar-share");
        share.forceActiveFocus(Qt.TabFocusReason);
        verify(MeetingScreensRig.renderFrame(page));
        keyClick(Qt.Key_Return);
        const card = testCase.shareDialog(page);
        // A phone's dialog is the window less 24; the tiles wrap inside it.
        compare(card.width, data.width < 480 ? data.width - 24 : 560);
        verify(MeetingScreensRig.saveWindowScreenshot(page, "share-content-" + data.tag) !== "");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !testCase.named(page.Window.window.contentItem, "meeting-share-content-dialog").visible);
    }

    function test_sharingInADemoShowsThePlaceholder() {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3));
        testCase.shareInDemo(page);
        tryVerify(() => testCase.shown(page, "meeting-shared-stage"));
        verify(testCase.shown(page, "meeting-sharing-banner"));
        verify(testCase.named(page, "meeting-filmstrip-u-bo").visible);
        tryVerify(() => findChild(page, "meeting-gallery-grid") === null);
        mouseClick(testCase.named(page, "meeting-toolbar-share"));
        tryVerify(() => findChild(page, "meeting-gallery-grid") !== null);
    }

    // The More menu's "Device settings" opens the machine's devices in a live meeting and the
    // kinds in a demo; in a live meeting Share asks which screen or window, and Cancel shares nothing.
    function test_deviceSettingsAndSourcePicker_data() {
        return [{tag: "live", live: true}, {tag: "demo", live: false}];
    }

    function test_deviceSettingsAndSourcePicker(data) {
        MeetingScreensRig.scriptScreenSources([{id: "screen:0", name: "Screen 1", isScreen: true, colour: "teal"}],
                                              false);
        const page = data.live ? testCase.liveMeeting(["u-bo"]) : testCase.openPage(MeetingScreensRig.demoMeeting(2));
        const content = page.Window.window.contentItem;
        mouseClick(testCase.named(page, "meeting-toolbar-more"));
        tryVerify(() => findChild(content, "meeting-device-settings") !== null
                  && findChild(content, "meeting-device-settings").visible);
        mouseClick(findChild(content, "meeting-device-settings"));
        const card = data.live ? "meeting-real-device-settings-card" : "meeting-device-settings-card";
        tryVerify(() => findChild(content, card) !== null && findChild(content, card).visible, 10000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(content, card) === null || !findChild(content, card).visible);
        if (!data.live)
            return;
        mouseClick(testCase.named(page, "meeting-toolbar-share"));
        tryVerify(() => findChild(content, "meeting-screen-source-picker-card") !== null
                  && findChild(content, "meeting-screen-source-picker-card").visible, 10000);
        mouseClick(findChild(content, "screen-source-cancel"));
        tryVerify(() => !findChild(content, "meeting-screen-source-picker-card")
                  || !findChild(content, "meeting-screen-source-picker-card").visible);
        verify(!page.cubit.state.sharing);
    }

    // Demonstration captions move the stage and the member's tile 56 higher and show who speaks.
    function test_captionsInADemo() {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(2));
        const self = testCase.named(page, "meeting-self-tile");
        const grid = testCase.named(page, "meeting-gallery-grid");
        const selfBottom = self.mapToItem(page, 0, self.height).y;
        const gridBottom = grid.mapToItem(page, 0, grid.height).y;
        verify(!testCase.shown(page, "meeting-captions-band"));
        const more = testCase.named(page, "meeting-toolbar-more");
        mouseClick(more);
        tryVerify(() => findChild(page.Window.window.contentItem, "meeting-captions") !== null
                  && findChild(page.Window.window.contentItem, "meeting-captions").visible);
        mouseClick(findChild(page.Window.window.contentItem, "meeting-captions"));
        tryVerify(() => page.cubit.state.captionsOn);
        tryVerify(() => testCase.shown(page, "meeting-captions-band"));
        tryVerify(() => self.mapToItem(page, 0, self.height).y === selfBottom - 56);
        compare(grid.mapToItem(page, 0, grid.height).y, gridBottom - 56);
    }

    function test_keyboard() {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(2));
        const mic = page.cubit.state.micOn;
        keyClick(Qt.Key_M, Qt.ControlModifier | Qt.ShiftModifier);
        compare(page.cubit.state.micOn, !mic);
        const camera = page.cubit.state.cameraOn;
        keyClick(Qt.Key_O, Qt.ControlModifier | Qt.ShiftModifier);
        compare(page.cubit.state.cameraOn, !camera);
        // Tab walks the toolbar; Space raises the hand.
        const hand = testCase.named(page, "meeting-toolbar-hand");
        hand.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        tryVerify(() => page.cubit.state.handRaised);
        keyClick(Qt.Key_Tab);
        verify(testCase.named(page, "meeting-toolbar-react").activeFocus);
        keyClick(Qt.Key_Return);
        tryVerify(() => findChild(page.Window.window.contentItem, "meeting-reactions-menu") !== null
                  && findChild(page.Window.window.contentItem, "meeting-reactions-menu").opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !findChild(page.Window.window.contentItem, "meeting-reactions-menu").opened);
    }

    // On a phone the toolbar's centre row scrolls: Tab brings each button into view in turn.
    // Enter on Chat opens the panel's sheet as the keyboard opens sheets (its first control
    // takes the keyboard, the sheet is read as the panel) and Escape gives the keyboard back to
    // the button; More opens its menu, which Escape closes.
    function test_phoneToolbarByKeyboard_data() {
        return [{tag: "light", dark: false}, {tag: "dark", dark: true}];
    }

    function test_phoneToolbarByKeyboard(data) {
        MeetingScreensRig.setDark(data.dark);
        testCase.fitWindow(420, 800);
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3), 420, 800);
        const content = page.Window.window.contentItem;
        const centre = testCase.named(page, "meeting-toolbar-centre");
        verify(centre.contentWidth > centre.width);
        const chat = testCase.named(page, "meeting-toolbar-chat");
        chat.forceActiveFocus(Qt.TabFocusReason);
        const shows = button => {
            const at = button.mapToItem(centre, 0, 0).x;
            return at >= 0 && at + button.width <= centre.width;
        };
        const row = ["people", "hand", "react", "view", "apps", "app", "more", "camera", "mic", "share"];
        for (const name of row) {
            keyClick(Qt.Key_Tab);
            const button = testCase.named(page, "meeting-toolbar-" + name);
            verify(button.activeFocus, name);
            verify(shows(button), name);
        }
        verify(centre.contentX > 0);
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveWindowScreenshot(page, "in-meeting-phone-keyboard-" + data.tag) !== "");
        for (let i = 0; i < row.length; ++i)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(chat.activeFocus);
        verify(shows(chat));

        keyClick(Qt.Key_Return);
        compare(MeetingSceneRules.panelOf(page.cubit.state), 1);
        tryVerify(() => findChild(content, "meeting-panel-sheet") !== null
                  && findChild(content, "meeting-panel-sheet").opened);
        const sheet = testCase.named(content, "meeting-panel-sheet");
        verify(sheet.keyboardOpened);
        const panel = testCase.named(content, "meeting-side-panel");
        compare(panel.height, 480);
        compare(panel.parent.Accessible.role, Accessible.Pane);
        compare(panel.parent.Accessible.name, "Meeting chat");
        tryVerify(() => testCase.within(page.Window.activeFocusItem, panel.parent));
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveWindowScreenshot(page, "in-meeting-phone-sheet-keyboard-" + data.tag) !== "");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !sheet.visible);
        compare(MeetingSceneRules.panelOf(page.cubit.state), 0);
        tryVerify(() => chat.activeFocus);

        const more = testCase.named(page, "meeting-toolbar-more");
        more.forceActiveFocus(Qt.TabFocusReason);
        verify(shows(more));
        keyClick(Qt.Key_Return);
        tryVerify(() => findChild(content, "meeting-more-menu") !== null && findChild(content, "meeting-more-menu").opened);
        verify(testCase.named(content, "meeting-captions").visible);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !findChild(content, "meeting-more-menu").opened);
    }

    function test_screenshots_data() {
        return [
            {tag: "1-light", people: 1, dark: false, width: 1280, share: false},
            {tag: "4-light", people: 4, dark: false, width: 1280, share: false},
            {tag: "9-light", people: 9, dark: false, width: 1280, share: false},
            {tag: "shared-light", people: 4, dark: false, width: 1280, share: true},
            {tag: "phone-light", people: 4, dark: false, width: 420, share: false},
            {tag: "1-dark", people: 1, dark: true, width: 1280, share: false},
            {tag: "4-dark", people: 4, dark: true, width: 1280, share: false},
            {tag: "9-dark", people: 9, dark: true, width: 1280, share: false},
            {tag: "shared-dark", people: 4, dark: true, width: 1280, share: true},
            {tag: "phone-dark", people: 4, dark: true, width: 420, share: false},
            {tag: "speaker-light", people: 4, dark: false, width: 1280, share: false, speaker: true},
            {tag: "speaker-dark", people: 4, dark: true, width: 1280, share: false, speaker: true},
        ];
    }

    function test_screenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        const holder = MeetingScreensRig.demoMeeting(data.people);
        const page = testCase.openPage(holder, data.width, data.width < 640 ? 800 : 720);
        if (data.speaker === true)
            MeetingSceneRules.chooseLayout(holder, 3);
        if (data.share) {
            testCase.shareInDemo(page);
            tryVerify(() => testCase.shown(page, "meeting-shared-stage"));
        }
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveScreenshot(page, "in-meeting-" + data.tag) !== "");
    }
}
