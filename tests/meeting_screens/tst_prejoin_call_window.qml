import QtQuick
import QtTest
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The pre-join page inside a detached call window: Cancel and Escape close the window, whatever
// the meeting is, and open nothing.
TestCase {
    id: testCase

    name: "PrejoinCallWindow"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        PrejoinPage {}
    }

    function initTestCase() {
        MeetingScreensRig.enterCallWindow();
        verify(CallWindowScope.active);
    }

    function init() {
        MeetingScreensRig.reset();
    }

    // The call window's page can come before the session knows the member's name (the relayed
    // token may carry none, the directory is still empty): the camera preview's badge shows the
    // name as soon as the session has it.
    function test_nameBadgeFollowsTheSession() {
        MeetingScreensRig.forgetMemberName();
        compare(MeetingScreensRig.memberName(), "");
        MeetingScreensRig.go("/meeting/dm-ada-bo/prejoin?video=1");
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height});
        verify(page !== null && page.cubit !== null);
        const badge = findChild(page, "meeting-prejoin-name-badge");
        verify(badge !== null);
        tryVerify(() => badge.visible);
        compare(badge.name, "");
        MeetingScreensRig.resolveMemberIdentity();
        tryVerify(() => MeetingScreensRig.memberName() !== "", 10000);
        tryCompare(badge, "name", MeetingScreensRig.memberName());
        verify(MeetingScreensRig.renderFrame(page));
        verify(MeetingScreensRig.saveWindowScreenshot(page, "prejoin-call-window-named") !== "");
    }

    function test_cancel_data() {
        return [
            {tag: "conversation", meeting: "dm-ada-bo", key: Qt.Key_unknown},
            {tag: "meet now", meeting: "meet-now", key: Qt.Key_unknown},
            {tag: "direct call", meeting: "call-u-bo", key: Qt.Key_unknown},
            {tag: "unknown meeting", meeting: "m-unknown", key: Qt.Key_unknown},
            {tag: "conversation, Escape", meeting: "dm-ada-bo", key: Qt.Key_Escape},
        ];
    }

    function test_cancel(data) {
        const location = "/meeting/" + data.meeting + "/prejoin";
        MeetingScreensRig.go(location);
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height});
        verify(page !== null && page.cubit !== null);
        const closed = MeetingScreensRig.closedWindows;
        if (data.key === Qt.Key_Escape) {
            page.forceActiveFocus();
            keyClick(data.key);
        } else {
            const cancel = findChild(page, "meeting-prejoin-cancel");
            verify(cancel !== null);
            mouseClick(cancel);
        }
        compare(MeetingScreensRig.closedWindows, closed + 1);
        compare(MeetingScreensRig.location, location);
    }
}
