import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The meeting link page of a signed-in member over the stand-in: a link with its passcode joins
// at once, one without asks for it (and a refused passcode the member typed comes back to be
// corrected), a refused link passcode offers Retry with the same passcode, and the joined channel
// opens where it lives: its team's page, or its conversation when no team holds it.
TestCase {
    id: testCase

    readonly property string meeting: "mt-weekly-sync"

    name: "MeetingLink"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        MeetingLinkPage {}
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
        MeetingScreensRig.forgetRequests();
    }

    function openLink(location) {
        MeetingScreensRig.go(location);
        verify(pageComponent.status === Component.Ready, pageComponent.errorString());
        const page = createTemporaryObject(pageComponent, testCase, {width: testCase.width, height: testCase.height});
        verify(page !== null);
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

    function typeCode(page, text) {
        const field = testCase.named(page, "meeting-link-code");
        tryVerify(() => field.editing);
        keySequence(StandardKey.SelectAll);
        keyClick(Qt.Key_Backspace);
        for (const character of text)
            keyClick(character);
        compare(page.code, text);
    }

    function joinBodies() {
        return MeetingScreensRig.requestBodies("POST", "/meetings/join").map(body => JSON.parse(body));
    }

    function test_passcodeInTheLinkJoinsAtOnce_data() {
        return [
            {tag: "meeting channel, as its conversation", channel: "mt-weekly-sync", team: false,
             destination: "/chat/mt-weekly-sync"},
            {tag: "team channel, on its team's page", channel: "tc meet/1", team: true,
             destination: "/teams/tc%20meet%2F1"}
        ];
    }

    function test_passcodeInTheLinkJoinsAtOnce(data) {
        if (data.team)
            MeetingScreensRig.addTeamMeeting(data.channel, "731999001", "424242");
        const number = MeetingScreensRig.meetingNumber(data.channel);
        const passcode = MeetingScreensRig.meetingPasscode(data.channel);
        const page = testCase.openLink("/meet/" + number + "?p=" + passcode);
        verify(testCase.shown(page, "meeting-link-joining"));
        verify(!testCase.shown(page, "meeting-link-code"), "no prompt for a link with its passcode");
        tryCompare(MeetingScreensRig, "location", data.destination, 10000);
        verify(!testCase.shown(page, "meeting-link-code"));
        compare(testCase.joinBodies(), [{meetingNumber: number, passcode: passcode}]);
    }

    function test_linkWithoutPasscodeAsksForIt_data() {
        return [
            {tag: "no passcode", query: ""},
            {tag: "blank passcode", query: "?p=%20%20"}
        ];
    }

    // A mistyped passcode comes back to the prompt, kept for correcting; the corrected one,
    // typed with spaces around it, is sent trimmed.
    function test_linkWithoutPasscodeAsksForIt(data) {
        const number = MeetingScreensRig.meetingNumber(testCase.meeting);
        const passcode = MeetingScreensRig.meetingPasscode(testCase.meeting);
        const page = testCase.openLink("/meet/" + number + data.query);
        tryVerify(() => testCase.shown(page, "meeting-link-code"));
        verify(!testCase.shown(page, "meeting-link-joining"));
        verify(!testCase.shown(page, "meeting-link-code-refused"));
        const submit = testCase.named(page, "meeting-link-code-submit");
        verify(!submit.enabled, "nothing to send yet");
        testCase.typeCode(page, "   ");
        verify(!submit.enabled, "a blank passcode is no passcode");
        keyClick(Qt.Key_Return);
        compare(MeetingScreensRig.requestsTo("POST", "/meetings/join"), 0);

        testCase.typeCode(page, "9");
        verify(submit.enabled);
        mouseClick(submit);
        tryVerify(() => testCase.shown(page, "meeting-link-code-refused"), 10000);
        verify(!testCase.shown(page, "meeting-link-refused"));
        compare(page.code, "9");
        compare(testCase.joinBodies(), [{meetingNumber: number, passcode: "9"}]);

        testCase.typeCode(page, " " + passcode + " ");
        keyClick(Qt.Key_Return);
        tryCompare(MeetingScreensRig, "location", "/chat/" + testCase.meeting, 10000);
        compare(testCase.joinBodies()[1], {meetingNumber: number, passcode: passcode});
    }

    // The link's own passcode cannot be corrected here: Retry sends it again.
    function test_refusedLinkPasscodeRetriesTheSame() {
        const number = MeetingScreensRig.meetingNumber(testCase.meeting);
        const page = testCase.openLink("/meet/" + number + "?p=000000x");
        tryVerify(() => testCase.shown(page, "meeting-link-refused"), 10000);
        verify(!testCase.shown(page, "meeting-link-code"));
        mouseClick(testCase.named(page, "meeting-link-retry"));
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/meetings/join") === 2, 10000);
        tryVerify(() => testCase.shown(page, "meeting-link-refused"), 10000);
        const sent = testCase.joinBodies();
        compare(sent[1], sent[0]);
        compare(sent[1].passcode, "000000x");
        compare(MeetingScreensRig.location, "/meet/" + number + "?p=000000x");
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [400, 1280]) {
            for (const form of ["prompt", "refused"]) {
                rows.push({tag: form + "-" + width + "-light", form: form, width: width, dark: false});
                rows.push({tag: form + "-" + width + "-dark", form: form, width: width, dark: true});
            }
        }
        return rows;
    }

    function test_screenshots(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        MeetingScreensRig.setDark(data.dark);
        const number = MeetingScreensRig.meetingNumber(testCase.meeting);
        const page = testCase.openLink("/meet/" + number + (data.form === "refused" ? "?p=1" : ""));
        if (data.form === "prompt") {
            tryVerify(() => testCase.shown(page, "meeting-link-code"));
            testCase.typeCode(page, "12");
            keyClick(Qt.Key_Return);
            tryVerify(() => testCase.shown(page, "meeting-link-code-refused"), 10000);
        } else {
            tryVerify(() => testCase.shown(page, "meeting-link-refused"), 10000);
        }
        MeetingScreensRig.renderFrame(page);
        verify(MeetingScreensRig.saveScreenshot(page, "meeting-link-" + data.tag) !== "");
    }
}
