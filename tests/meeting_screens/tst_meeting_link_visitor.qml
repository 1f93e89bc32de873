import QtQuick
import QtTest
import Vesk.Meeting
import Vesk.MeetingScreensTest

// A meeting link opened without a session that can be resumed: the guest join page, and no
// join is attempted. (Its own process: the rig's member is signed out for good here.)
TestCase {
    id: testCase

    name: "MeetingLinkVisitor"
    when: windowShown
    visible: true
    width: 900
    height: 700

    Component {
        id: pageComponent

        MeetingLinkPage {}
    }

    function test_visitorGetsTheGuestJoinPage() {
        MeetingScreensRig.reset();
        MeetingScreensRig.dropSession();
        const number = MeetingScreensRig.meetingNumber("mt-weekly-sync");
        MeetingScreensRig.go("/meet/" + number + "?p=123456");
        const page = createTemporaryObject(pageComponent, testCase, {width: testCase.width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => findChild(page, "GuestJoinPage") !== null);
        verify(findChild(page, "meeting-link-joining") === null || !findChild(page, "meeting-link-joining").visible);
        verify(findChild(page, "meeting-link-code") === null);
        compare(MeetingScreensRig.requestsTo("POST", "/meetings/join"), 0);
        verify(MeetingScreensRig.saveScreenshot(page, "meeting-link-visitor") !== "");
    }
}
