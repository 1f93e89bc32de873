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

    function test_sharingInADemoShowsThePlaceholder() {
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(3));
        mouseClick(testCase.named(page, "meeting-toolbar-share"));
        tryVerify(() => page.cubit.state.sharing);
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
        ];
    }

    function test_screenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        const page = testCase.openPage(MeetingScreensRig.demoMeeting(data.people), data.width,
                                       data.width < 640 ? 800 : 720);
        if (data.share) {
            mouseClick(testCase.named(page, "meeting-toolbar-share"));
            tryVerify(() => testCase.shown(page, "meeting-shared-stage"));
        }
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveScreenshot(page, "in-meeting-" + data.tag) !== "");
    }
}
