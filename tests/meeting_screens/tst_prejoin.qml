import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The pre-join page over the real container and the stand-in, signed in as Ada: its layouts by
// width, the camera query, the audio modes, Join now reaching the served holder, Cancel, the
// keyboard, help, and screenshots in both palettes.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"

    name: "Prejoin"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        PrejoinPage {}
    }

    Component {
        id: meetingComponent

        InMeetingPage {}
    }

    function init() {
        MeetingScreensRig.reset();
    }

    function openPage(width, query) {
        MeetingScreensRig.go("/meeting/" + testCase.conversation + "/prejoin" + (query === undefined ? "" : query));
        verify(pageComponent.status === Component.Ready, pageComponent.errorString());
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        verify(page.cubit !== null);
        MeetingScreensRig.renderFrame(page);
        return page;
    }

    function named(page, name) {
        const item = findChild(page, name);
        verify(item !== null, name);
        return item;
    }

    function topLeft(item, page) {
        return item.mapToItem(page, 0, 0);
    }

    function test_widths_data() {
        return [
            {tag: "639", width: 639, phone: true, sideBySide: false, camera: 607},
            {tag: "640", width: 640, phone: false, sideBySide: false, camera: 592},
            {tag: "1007", width: 1007, phone: false, sideBySide: false, camera: 959},
            {tag: "1008", width: 1008, phone: false, sideBySide: true, camera: 556},
            {tag: "2000", width: 2000, phone: false, sideBySide: true, camera: 560},
        ];
    }

    function test_widths(data) {
        const page = testCase.openPage(data.width);
        const camera = testCase.named(page, "meeting-prejoin-camera");
        const audio = testCase.named(page, "meeting-prejoin-audio");
        const preview = testCase.named(page, "meeting-prejoin-preview");
        const join = testCase.named(page, "meeting-prejoin-join");
        const cancel = testCase.named(page, "meeting-prejoin-cancel");
        compare(testCase.named(page, "meeting-title-bar").visible, !data.phone);
        compare(camera.width, data.camera);
        // Layouts give whole pixels.
        fuzzyCompare(preview.height, data.camera * 3 / 4, 1);
        const cameraAt = testCase.topLeft(camera, page);
        const audioAt = testCase.topLeft(audio, page);
        if (data.sideBySide) {
            compare(audio.width, 380);
            compare(audioAt.y, cameraAt.y);
            compare(audioAt.x, cameraAt.x + data.camera + 24);
            // Centred, and both columns as tall as the taller one.
            compare(cameraAt.x, (data.width - (data.camera + 404)) / 2);
            compare(camera.height, audio.height);
        } else {
            compare(audio.width, data.camera);
            compare(audioAt.x, cameraAt.x);
            compare(audioAt.y, cameraAt.y + camera.height + 24);
        }
        const joinAt = testCase.topLeft(join, page);
        const cancelAt = testCase.topLeft(cancel, page);
        if (data.phone) {
            compare(cameraAt.x, 16);
            compare(join.width, data.camera);
            compare(cancel.width, data.camera);
            compare(cancelAt.y, joinAt.y + join.height + 8);
        } else {
            compare(cancelAt.y, joinAt.y);
            compare(joinAt.x, cancelAt.x + cancel.width + 8);
            // Right-aligned with the content.
            compare(joinAt.x + join.width, cameraAt.x + (data.sideBySide ? data.camera + 404 : data.camera));
        }
    }

    function test_videoQuery_data() {
        return [
            {tag: "video=1", query: "?video=1", cameraOn: true},
            {tag: "video=0", query: "?video=0", cameraOn: false},
            {tag: "video=yes", query: "?video=yes", cameraOn: false},
            {tag: "none", query: "", cameraOn: false},
        ];
    }

    function test_videoQuery(data) {
        const page = testCase.openPage(1280, data.query);
        compare(page.cubit.state.cameraOn, data.cameraOn);
        compare(testCase.named(page, "meeting-prejoin-name-badge").visible, data.cameraOn);
        compare(testCase.named(page, "meeting-prejoin-camera-off").visible, !data.cameraOn);
    }

    function test_cameraControls() {
        const page = testCase.openPage(1280);
        const button = findChild(testCase.named(page, "meeting-prejoin-camera-button"), "splitMain");
        mouseClick(button);
        verify(page.cubit.state.cameraOn);
        const badge = testCase.named(page, "meeting-prejoin-name-badge");
        verify(badge.visible);
        compare(badge.name, MeetingScreens.personNameOf(page.cubit.state));
        // The badge follows the microphone live.
        const muted = testCase.named(badge, "meeting-name-badge-muted");
        verify(!muted.visible);
        mouseClick(testCase.named(page, "meeting-prejoin-mic-switch"));
        verify(!page.cubit.state.micOn);
        verify(muted.visible);
        mouseClick(testCase.named(page, "meeting-prejoin-camera-switch"));
        verify(!page.cubit.state.cameraOn);
        // The camera menu: the chosen camera is checked; choosing it again keeps it.
        mouseClick(findChild(testCase.named(page, "meeting-prejoin-camera-button"), "splitChevron"));
        const host = testCase.named(page, "meeting-prejoin-camera-menu-host");
        tryVerify(() => host.menu !== null && host.menu.opened);
        const external = findChild(host.menu, "meeting-prejoin-camera-1");
        compare(findChild(host.menu, "meeting-prejoin-camera-0").checked, true);
        mouseClick(external);
        tryVerify(() => !host.menu.visible);
        compare(MeetingScreens.cameraDeviceOf(page.cubit.state), 1);
    }

    function test_audioModes_data() {
        return [
            {tag: "computer", mode: 0, micOn: true, detailActive: true},
            {tag: "room", mode: 2, micOn: true, detailActive: false},
            {tag: "none", mode: 3, micOn: false, detailActive: false},
        ];
    }

    function test_audioModes(data) {
        const page = testCase.openPage(1280);
        mouseClick(testCase.named(page, "meeting-audio-mode-head-" + data.mode));
        compare(MeetingScreens.audioModeOf(page.cubit.state), data.mode);
        compare(page.cubit.state.micOn, data.micOn);
        const detail = testCase.named(page, "meeting-computer-audio");
        compare(detail.opacity, data.detailActive ? 1 : 0.4);
        const micSwitch = testCase.named(page, "meeting-prejoin-mic-switch");
        compare(micSwitch.enabled, data.detailActive);
        compare(testCase.named(page, "meeting-prejoin-speaker").interactive, data.detailActive);
        for (let mode = 0; mode < 4; ++mode) {
            const card = testCase.named(page, "meeting-audio-mode-" + mode);
            compare(card.selected, mode === data.mode, "card " + mode);
        }
        // A dimmed switch changes nothing; an active one switches the microphone.
        mouseClick(micSwitch);
        const micAfter = data.detailActive ? !data.micOn : data.micOn;
        compare(page.cubit.state.micOn, micAfter);
        // Back to computer audio: the detail is active again, the microphone as it was.
        mouseClick(testCase.named(page, "meeting-audio-mode-head-0"));
        compare(page.cubit.state.micOn, micAfter);
        compare(detail.opacity, 1);
        verify(micSwitch.enabled);
    }

    function test_phoneCardIsInert() {
        const page = testCase.openPage(1280);
        const card = testCase.named(page, "meeting-audio-mode-1");
        compare(card.opacity, 0.4);
        compare(card.disabledReason, "Dial-in is not enabled for this organisation.");
        mouseClick(testCase.named(page, "meeting-audio-mode-head-1"));
        compare(MeetingScreens.audioModeOf(page.cubit.state), 0);
        MeetingScreensRig.setFrench(true);
        compare(card.disabledReason, "La composition téléphonique n'est pas activée pour cette organisation.");
        compare(card.label, "Son par téléphone");
    }

    function test_joinNow() {
        const page = testCase.openPage(1280);
        mouseClick(findChild(testCase.named(page, "meeting-prejoin-camera-button"), "splitMain"));
        mouseClick(testCase.named(page, "meeting-audio-mode-head-2"));
        MeetingScreens.chooseAudioDevice(page.cubit, 2);
        MeetingScreens.chooseMicDevice(page.cubit, 1);
        mouseClick(testCase.named(page, "meeting-prejoin-join"));
        compare(MeetingScreensRig.location, "/meeting/" + testCase.conversation);
        const saved = MeetingScreensRig.sessionChoices();
        compare(saved.cameraOn, true);
        compare(saved.micOn, true);
        compare(saved.audioMode, 2);
        compare(saved.audioDevice, 2);
        const served = MeetingScreensRig.servedChoices(testCase.conversation);
        compare(served.cameraOn, true);
        compare(served.micOn, true);
        compare(served.audioMode, 2);
        compare(served.audioDevice, 2);
        compare(served.micDevice, 1);
    }

    function test_joinNowEncodesTheMeeting() {
        MeetingScreensRig.go("/meeting/" + encodeURIComponent("a b/c") + "/prejoin");
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height});
        compare(page.meetingId, "a b/c");
        mouseClick(testCase.named(page, "meeting-prejoin-join"));
        compare(MeetingScreensRig.location, "/meeting/a%20b%2Fc");
    }

    function test_cancel_data() {
        return [
            {tag: "conversation", meeting: "dm-ada-bo", route: "/chat/dm-ada-bo"},
            {tag: "meet now", meeting: "meet-now", route: "/calendar"},
            {tag: "direct call", meeting: "call-u-bo", route: "/calls"},
        ];
    }

    function test_cancel(data) {
        MeetingScreensRig.go("/meeting/" + data.meeting + "/prejoin");
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height});
        compare(MeetingScreens.returnRouteOf(page.cubit.state), data.route);
        mouseClick(testCase.named(page, "meeting-prejoin-cancel"));
        compare(MeetingScreensRig.location, data.route);
    }

    function test_keyboard() {
        const page = testCase.openPage(1280);
        const join = testCase.named(page, "meeting-prejoin-join");
        join.forceActiveFocus(Qt.TabFocusReason);
        // Tab goes on to the help link, Shift+Tab back to Join now, then Cancel.
        keyClick(Qt.Key_Tab);
        verify(testCase.named(page, "meeting-prejoin-help").activeFocus);
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(join.activeFocus);
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(testCase.named(page, "meeting-prejoin-cancel").activeFocus);
        // The audio mode heads answer Space.
        const none = testCase.named(page, "meeting-audio-mode-head-3");
        none.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        compare(MeetingScreens.audioModeOf(page.cubit.state), 3);
        join.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        compare(MeetingScreensRig.location, "/meeting/" + testCase.conversation);
    }

    function test_escapeCancels() {
        const page = testCase.openPage(1280);
        page.forceActiveFocus();
        keyClick(Qt.Key_Escape);
        compare(MeetingScreensRig.location, "/chat/" + testCase.conversation);
    }

    function test_help() {
        const page = testCase.openPage(1280);
        const help = testCase.named(page, "meeting-prejoin-help");
        help.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        const route = testCase.named(page, "meeting-prejoin-help-dialog");
        tryVerify(() => route.opened);
        const close = findChild(route.contentItem, "meeting-prejoin-help-close");
        verify(close !== null);
        mouseClick(close);
        tryVerify(() => !route.visible);
    }

    // A click on the help link opens the dialog too.
    function test_helpByMouse() {
        const page = testCase.openPage(1280);
        const help = testCase.named(page, "meeting-prejoin-help");
        mouseClick(help);
        const route = testCase.named(page, "meeting-prejoin-help-dialog");
        tryVerify(() => route.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !route.visible);
    }

    // The meeting page makes the served holder and joins once it has shown a frame: the call
    // service is asked for the call (here the media cannot start without its module).
    function test_inMeetingPageJoins() {
        MeetingScreensRig.go("/meeting/" + testCase.conversation);
        const page = createTemporaryObject(meetingComponent, testCase, {width: 1280, height: testCase.height});
        verify(page !== null && page.cubit !== null);
        compare(page.meetingId, testCase.conversation);
        verify(page.cubit.state.live);
        tryVerify(() => page.cubit.state.joined);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/join") > 0);
    }

    function test_labels() {
        const page = testCase.openPage(1280);
        compare(testCase.named(page, "meeting-prejoin-join").label, "Join now");
        compare(testCase.named(page, "meeting-prejoin-mic").spokenLabel, "Mic");
        compare(testCase.named(page, "meeting-prejoin-speaker").spokenLabel, "Speaker");
        compare(testCase.named(page, "meeting-prejoin-camera-switch").semanticLabel, "Camera");
        compare(testCase.named(page, "meeting-audio-mode-head-3").semanticLabel, "Don't use audio");
        MeetingScreensRig.setFrench(true);
        compare(testCase.named(page, "meeting-prejoin-join").label, "Rejoindre maintenant");
        compare(testCase.named(page, "meeting-prejoin-cancel").label, "Annuler");
        compare(testCase.named(page, "meeting-prejoin-mic").spokenLabel, "Micro");
        compare(testCase.named(page, "meeting-prejoin-speaker").spokenLabel, "Haut-parleur");
        compare(testCase.named(page, "meeting-audio-mode-head-3").semanticLabel, "Ne pas utiliser le son");
    }

    // The camera panel's frame, camera on and off, side by side (1280) and stacked (700), in both
    // palettes: the bar's colour reaches the bottom border, with no line of another colour
    // between them; the border runs round the rounded corners, outside which the page shows (the
    // preview's colour and the bar's stay inside).
    function test_cameraFramePixels_data() {
        const rows = [];
        for (const width of [1280, 700]) {
            for (const camera of [true, false]) {
                for (const dark of [false, true])
                    rows.push({tag: width + (camera ? "-on" : "-off") + (dark ? "-dark" : "-light"), width: width,
                               camera: camera, dark: dark});
            }
        }
        return rows;
    }

    function near(colour, expected) {
        return Math.abs(colour.r - expected.r) < 0.012 && Math.abs(colour.g - expected.g) < 0.012
            && Math.abs(colour.b - expected.b) < 0.012;
    }

    function test_cameraFramePixels(data) {
        MeetingScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width, data.camera ? "?video=1" : "");
        compare(page.cubit.state.cameraOn, data.camera);
        const camera = testCase.named(page, "meeting-prejoin-camera");
        const bar = testCase.named(camera, "meeting-prejoin-camera-bar");
        verify(MeetingScreensRig.renderFrame(page));
        const image = grabImage(page);
        const at = camera.mapToItem(page, 0, 0);
        const left = Math.round(at.x);
        const top = Math.round(at.y);
        const right = left + Math.round(camera.width) - 1;
        const bottom = top + Math.round(camera.height) - 1;
        const barColour = FluentTheme.colors.background2;
        const border = FluentTheme.colors.stroke2;
        const pageColour = page.scenePalette.background;
        // Up the middle of the bottom edge: the border, then the bar's colour up to the bar's
        // controls, nothing else.
        const middle = Math.round((left + right) / 2);
        verify(testCase.near(image.pixel(middle, bottom), border), String(image.pixel(middle, bottom)));
        const barTop = Math.round(bar.mapToItem(page, 0, 0).y);
        for (let y = bottom - 1; y > barTop + 4; --y)
            verify(testCase.near(image.pixel(middle, y), barColour), y + ": " + image.pixel(middle, y));
        // The corners' outer pixels belong to the page.
        for (const [x, y] of [[left, top], [right, top], [left, bottom], [right, bottom], [left + 1, top + 1],
                              [right - 1, bottom - 1]])
            verify(testCase.near(image.pixel(x, y), pageColour), x + "," + y + ": " + image.pixel(x, y));
        // The border's sides, midway.
        const side = Math.round((top + bottom) / 2);
        verify(testCase.near(image.pixel(left, side), border), String(image.pixel(left, side)));
        verify(testCase.near(image.pixel(right, side), border), String(image.pixel(right, side)));
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            rows.push({tag: width + "-light", width: width, dark: false});
            rows.push({tag: width + "-dark", width: width, dark: true});
        }
        return rows;
    }

    function test_screenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width, "?video=1");
        compare(page.scenePalette.dark, data.dark);
        // The camera switch has slid to on.
        const cameraSwitch = testCase.named(page, "meeting-prejoin-camera-switch");
        const thumb = findChild(cameraSwitch, "switchThumb");
        tryVerify(() => thumb.x === thumb.parent.width - 3 - thumb.width);
        MeetingScreensRig.renderFrame(page);
        verify(MeetingScreensRig.saveScreenshot(page, "prejoin-" + data.tag) !== "");
    }
}
