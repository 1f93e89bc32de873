import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The recordings dialog over the stand-in, signed in as Ada in a live call of her conversation
// with Bo: each recording's status, length, mark and badge; the actions a moderator gets and an
// attendee does not; share, store and delete (after a confirmation) as the service takes them;
// the dialog opened from the toolbar's More menu; screenshots.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"

    name: "RecordingsDialog"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: dialogComponent

        RecordingsDialog {}
    }

    Component {
        id: pageComponent

        InMeetingPage {}
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
    }

    // A joined live meeting whose call holds `recordings`; Ada hosts it when `host`.
    function joined(host, recordings) {
        const holder = MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo"]);
        if (host)
            MeetingScreensRig.hostCall(testCase.conversation, "u-ada");
        for (const recording of recordings)
            MeetingScreensRig.addRecording(testCase.conversation, recording);
        holder.join();
        tryVerify(() => MeetingSceneRules.connected(holder.state), 15000);
        if (host)
            tryVerify(() => holder.state.moderator, 10000);
        return holder;
    }

    function openDialog(holder) {
        const route = createTemporaryObject(dialogComponent, testCase, {cubit: holder});
        route.open();
        tryVerify(() => route.opened);
        return route;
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

    function line(route, id) {
        let found = null;
        tryVerify(() => (found = findChild(route.contentItem, "meeting-recording-" + id)) !== null, 10000);
        return found;
    }

    function test_byStatusAndRole_data() {
        return [
            {tag: "ready to a moderator", host: true, recording: {id: "r1", status: "READY", durationSeconds: 3725},
             status: "Ready", duration: "62:05", buttons: ["share", "store", "delete"], badge: false, live: false},
            {tag: "ready to an attendee", host: false, recording: {id: "r1", status: "READY", durationSeconds: 59},
             status: "Ready", duration: "0:59", buttons: [], badge: false, live: false},
            {tag: "stored and shared", host: true,
             recording: {id: "r1", status: "STORED", durationSeconds: 0, sharedMessageId: "m-1"},
             status: "Stored", duration: "", buttons: ["delete"], badge: true, live: false},
            {tag: "in progress", host: true, recording: {id: "r1", status: "RECORDING"},
             status: "Recording", duration: "", buttons: [], badge: false, live: true},
            {tag: "paused", host: true, recording: {id: "r1", status: "PAUSED", durationSeconds: 61},
             status: "Processing…", duration: "1:01", buttons: [], badge: false, live: false},
            {tag: "processing", host: true, recording: {id: "r1", status: "PROCESSING"},
             status: "Processing…", duration: "", buttons: [], badge: false, live: false},
            {tag: "failed", host: true, recording: {id: "r1", status: "FAILED"},
             status: "Recording failed", duration: "", buttons: [], badge: false, live: false},
            {tag: "French", host: true, french: true, recording: {id: "r1", status: "PAUSED"},
             status: "Traitement en cours…", duration: "", buttons: [], badge: false, live: false},
        ];
    }

    function test_byStatusAndRole(data) {
        MeetingScreensRig.setFrench(data.french === true);
        const route = testCase.openDialog(testCase.joined(data.host, [data.recording]));
        const row = testCase.line(route, "r1");
        compare(testCase.named(row, "meeting-recording-status").text, data.status);
        compare(testCase.shown(row, "meeting-recording-duration"), data.duration !== "");
        if (data.duration !== "")
            compare(testCase.named(row, "meeting-recording-duration").text, data.duration);
        compare(testCase.shown(row, "meeting-recording-shared"), data.badge);
        const mark = testCase.named(row, "meeting-recording-mark");
        compare(mark.filled, data.live);
        compare(Qt.colorEqual(mark.color, FluentTheme.colors.dangerForeground), data.live);
        for (const action of ["share", "store", "delete"])
            compare(testCase.shown(row, "meeting-recording-" + action), data.buttons.includes(action), action);
        verify(!testCase.shown(route.contentItem, "meeting-recordings-none"));
    }

    function test_noRecording() {
        const route = testCase.openDialog(testCase.joined(true, []));
        tryVerify(() => testCase.shown(route.contentItem, "meeting-recordings-none"));
        compare(testCase.named(route.contentItem, "meeting-recordings-none").text, "No recordings for this call.");
    }

    // Share and store show through the reloaded list; Delete asks first and only "Delete" deletes.
    function test_shareStoreDelete() {
        const route = testCase.openDialog(testCase.joined(true, [{id: "r1", status: "READY", durationSeconds: 90}]));
        const row = testCase.line(route, "r1");
        mouseClick(testCase.named(row, "meeting-recording-share"));
        tryVerify(() => testCase.shown(row, "meeting-recording-shared"), 10000);
        verify(!testCase.shown(row, "meeting-recording-share"));
        verify(testCase.shown(row, "meeting-recording-store"));
        mouseClick(testCase.named(row, "meeting-recording-store"));
        tryCompare(testCase.named(row, "meeting-recording-status"), "text", "Stored", 10000);
        verify(!testCase.shown(row, "meeting-recording-store"));

        const confirm = testCase.named(route.contentItem, "meeting-recording-delete-confirm");
        mouseClick(testCase.named(row, "meeting-recording-delete"));
        tryVerify(() => confirm.opened);
        mouseClick(testCase.named(confirm.contentItem, "meeting-recording-delete-cancel"));
        tryVerify(() => !confirm.visible);
        mouseClick(testCase.named(row, "meeting-recording-delete"));
        tryVerify(() => confirm.opened);
        mouseClick(testCase.named(confirm.contentItem, "meeting-recording-delete-confirmed"));
        tryVerify(() => testCase.shown(route.contentItem, "meeting-recordings-none"), 10000);
        compare(MeetingScreensRig.requestsTo("DELETE", "/recordings/r1"), 1);
    }

    // The More menu's "Recordings" opens the dialog over the page's meeting.
    function test_openedFromTheToolbar() {
        const holder = testCase.joined(true, [{id: "r1", status: "READY", durationSeconds: 5}]);
        MeetingScreensRig.go("/meeting/" + testCase.conversation);
        const page = createTemporaryObject(pageComponent, testCase, {cubit: holder, width: 1280, height: 800});
        const content = page.Window.window.contentItem;
        mouseClick(testCase.named(page, "meeting-toolbar-more"));
        tryVerify(() => findChild(content, "meeting-recordings") !== null
                  && findChild(content, "meeting-recordings").visible);
        mouseClick(findChild(content, "meeting-recordings"));
        tryVerify(() => findChild(content, "meeting-recording-r1") !== null
                  && findChild(content, "meeting-recording-r1").visible, 10000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(content, "meeting-recording-r1") === null
                  || !findChild(content, "meeting-recording-r1").visible);
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [400, 1280]) {
            rows.push({tag: width + "-light", width: width, dark: false});
            rows.push({tag: width + "-dark", width: width, dark: true});
        }
        return rows;
    }

    function test_screenshots(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        MeetingScreensRig.setDark(data.dark);
        const route = testCase.openDialog(testCase.joined(true, [
            {id: "r1", status: "READY", durationSeconds: 3725},
            {id: "r2", status: "STORED", durationSeconds: 59, sharedMessageId: "m-1"},
            {id: "r3", status: "PROCESSING", durationSeconds: 12},
        ]));
        testCase.line(route, "r3");
        const card = testCase.named(route.contentItem, "meeting-recordings-card");
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "recordings-dialog-" + data.tag) !== "");
    }
}
