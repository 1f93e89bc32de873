import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The attendance report dialog over the stand-in, as the host of a live call: loading, then one
// row per attendee with the host mark, the name (or "Unknown user") and the time present; a
// report that fails or is empty; the CSV export copied to the clipboard; screenshots.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"
    readonly property string attendancePath: "/api/v1/calls/:id/attendance"

    name: "AttendanceReport"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: dialogComponent

        AttendanceReportDialog {}
    }

    SignalSpy {
        id: copies

        signalName: "csvCopied"
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
        copies.clear();
    }

    function joined() {
        const holder = MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo"]);
        MeetingScreensRig.hostCall(testCase.conversation, "u-ada");
        holder.join();
        tryVerify(() => MeetingSceneRules.connected(holder.state), 15000);
        tryVerify(() => holder.state.moderator, 10000);
        return holder;
    }

    function openDialog(holder) {
        const route = createTemporaryObject(dialogComponent, testCase, {cubit: holder});
        route.open();
        tryVerify(() => route.opened);
        copies.target = testCase.named(route.contentItem, "meeting-attendance-report");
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

    // While the report is on its way: the spinner and no Copy; then the rows in the service's
    // order, the host marked, a missing name and a missing duration told as such.
    function test_loadingThenList() {
        const holder = testCase.joined();
        MeetingScreensRig.scriptReply("GET", testCase.attendancePath, 200, {callId: "c", participants: [
            {userId: "u-bo", displayName: "Bo Marsh", role: "HOST", durationSeconds: 36000 + 1230},
            {userId: "u-x", displayName: "", role: ""},
            {userId: "u-cy", displayName: "Cy Young", role: "ATTENDEE", durationSeconds: 125},
        ]}, 400);
        const route = testCase.openDialog(holder);
        verify(testCase.shown(route.contentItem, "meeting-attendance-loading"));
        verify(!testCase.shown(route.contentItem, "attendance-copy-csv"));
        tryVerify(() => !testCase.shown(route.contentItem, "meeting-attendance-loading"), 10000);
        const expected = [
            {name: "Bo Marsh", host: true, duration: "10:20:30"},
            {name: "Unknown user", host: false, duration: "—"},
            {name: "Cy Young", host: false, duration: "02:05"},
        ];
        for (let i = 0; i < expected.length; ++i) {
            const row = testCase.named(route.contentItem, "meeting-attendance-row-" + i);
            compare(testCase.named(row, "meeting-attendance-name").text, expected[i].name);
            compare(testCase.named(row, "meeting-attendance-duration").text, expected[i].duration);
            compare(findChild(row, "meeting-attendance-host") !== null, expected[i].host);
            compare(findChild(row, "meeting-attendance-person") !== null, !expected[i].host);
        }
        verify(testCase.shown(route.contentItem, "attendance-copy-csv"));
        verify(!testCase.shown(route.contentItem, "meeting-attendance-failed"));
        MeetingScreensRig.setFrench(true);
        compare(testCase.named(testCase.named(route.contentItem, "meeting-attendance-row-1"),
                               "meeting-attendance-name").text, "Utilisateur inconnu");
    }

    function test_unavailable_data() {
        return [
            {tag: "failed", status: 500, body: undefined, french: false,
             text: "Could not get the attendance report."},
            {tag: "empty", status: 200, body: {callId: "c", participants: []}, french: false,
             text: "Could not get the attendance report."},
            {tag: "French", status: 500, body: undefined, french: true,
             text: "Le rapport de présence n'a pas pu être obtenu."},
        ];
    }

    function test_unavailable(data) {
        MeetingScreensRig.setFrench(data.french);
        const holder = testCase.joined();
        MeetingScreensRig.scriptReply("GET", testCase.attendancePath, data.status, data.body);
        const route = testCase.openDialog(holder);
        tryVerify(() => testCase.shown(route.contentItem, "meeting-attendance-failed"), 10000);
        compare(testCase.named(route.contentItem, "meeting-attendance-failed").text, data.text);
        verify(!testCase.shown(route.contentItem, "attendance-copy-csv"));
        verify(testCase.shown(route.contentItem, "meeting-attendance-close"));
    }

    // Copy puts the service's export on the clipboard; a failed export leaves it as it was.
    function test_copyCsv() {
        const route = testCase.openDialog(testCase.joined());
        const copy = testCase.named(route.contentItem, "attendance-copy-csv");
        tryVerify(() => copy.visible, 10000);
        mouseClick(copy);
        tryCompare(copies, "count", 1, 10000);
        compare(copies.signalArguments[0][0], true);
        const csv = MeetingScreensRig.clipboardText();
        verify(csv.startsWith("userId,displayName,role"), csv);
        verify(csv.includes("u-ada"), csv);

        MeetingScreensRig.scriptReply("GET", "/api/v1/calls/:id/participants/download", 500);
        mouseClick(copy);
        tryCompare(copies, "count", 2, 10000);
        compare(copies.signalArguments[1][0], false);
        compare(MeetingScreensRig.clipboardText(), csv);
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
        const holder = testCase.joined();
        MeetingScreensRig.scriptReply("GET", testCase.attendancePath, 200, {callId: "c", participants: [
            {userId: "u-ada", displayName: "Ada Lovelace", role: "HOST", durationSeconds: 3725},
            {userId: "u-bo", displayName: "Bo Marsh", role: "ATTENDEE", durationSeconds: 59},
            {userId: "u-x", displayName: "", role: "ATTENDEE"},
        ]});
        const route = testCase.openDialog(holder);
        tryVerify(() => testCase.shown(route.contentItem, "attendance-copy-csv"), 10000);
        const card = testCase.named(route.contentItem, "meeting-attendance-card");
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "attendance-report-" + data.tag) !== "");
    }
}
