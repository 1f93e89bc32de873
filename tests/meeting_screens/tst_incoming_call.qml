import QtQuick
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.MeetingScreensTest

// The incoming call banner over the routed page, signed in as Ada: one desktop notification per
// ringing call however often the registry repeats it, a new call notified again, the caller's
// name from the people directory only, Join opening the call's meeting and Decline telling the
// service.
TestCase {
    id: testCase

    name: "IncomingCall"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: bannerComponent

        Rectangle {
            property alias banner: banner

            color: FluentTheme.colors.background2

            IncomingCallBanner {
                id: banner

                anchors.fill: parent
            }
        }
    }

    Component {
        id: spyComponent

        SignalSpy {
            signalName: "notified"
        }
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
        MeetingScreensRig.stopRinging();
        MeetingScreensRig.forgetRequests();
        verify(MeetingScreensRig.knowPeople(["u-bo"]));
    }

    function cleanup() {
        MeetingScreensRig.stopRinging();
    }

    function openBanner() {
        const host = createTemporaryObject(bannerComponent, testCase, {width: testCase.width, height: testCase.height});
        verify(host !== null);
        const spy = createTemporaryObject(spyComponent, testCase, {target: host.banner.presenter});
        return {host: host, spy: spy};
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function test_oneNotificationPerRingingCall() {
        const opened = testCase.openBanner();
        verify(findChild(opened.host, "incomingCallBanner") === null, "made only while a call rings");
        MeetingScreensRig.ring("k1", "dm-ada-bo", "u-bo");
        tryVerify(() => findChild(opened.host, "incomingCallBanner") !== null);
        compare(opened.spy.count, 1);
        compare(opened.spy.signalArguments[0][0], "Bo Marsh");
        compare(opened.spy.signalArguments[0][1], "Incoming call");
        // The registry tells of the same call again: no second notification.
        MeetingScreensRig.ring("k1", "dm-ada-bo", "u-bo");
        MeetingScreensRig.ring("k1", "dm-ada-bo", "u-bo");
        compare(opened.spy.count, 1);

        MeetingScreensRig.stopRinging();
        tryVerify(() => findChild(opened.host, "incomingCallBanner") === null);
        MeetingScreensRig.ring("k2", "dm-ada-bo", "u-bo");
        tryVerify(() => findChild(opened.host, "incomingCallBanner") !== null);
        compare(opened.spy.count, 2);
        // A call that rings again after stopping is announced again too.
        MeetingScreensRig.stopRinging();
        MeetingScreensRig.ring("k2", "dm-ada-bo", "u-bo");
        compare(opened.spy.count, 3);
    }

    function test_callerFromTheDirectoryOnly_data() {
        return [
            {tag: "known caller", caller: "u-bo", title: "Bo Marsh", subtitle: true},
            {tag: "unknown caller", caller: "u-nobody", title: "Incoming call", subtitle: false},
            {tag: "no caller", caller: "", title: "Incoming call", subtitle: false}
        ];
    }

    function test_callerFromTheDirectoryOnly(data) {
        const opened = testCase.openBanner();
        const before = MeetingScreensRig.requestsTo("POST", "/users/resolve");
        MeetingScreensRig.ring("k3", "dm-ada-bo", data.caller);
        tryVerify(() => findChild(opened.host, "incomingCallBanner") !== null);
        compare(testCase.named(opened.host, "incomingCallTitle").text, data.title);
        compare(testCase.named(opened.host, "incomingCallSubtitle").visible, data.subtitle);
        compare(opened.spy.signalArguments[0][0], data.title);
        compare(MeetingScreensRig.requestsTo("POST", "/users/resolve"), before, "nobody is asked for the caller");
    }

    function test_joinOpensTheCallsMeeting() {
        const opened = testCase.openBanner();
        MeetingScreensRig.ring("k4", "dm ada/bo", "u-bo");
        tryVerify(() => findChild(opened.host, "joinCall") !== null);
        mouseClick(testCase.named(opened.host, "joinCall"));
        verify(!MeetingScreensRig.ringing());
        compare(MeetingScreensRig.location, "/meeting/dm%20ada%2Fbo/prejoin");
        tryVerify(() => findChild(opened.host, "incomingCallBanner") === null);
        compare(MeetingScreensRig.requestsTo("POST", "/decline"), 0);
    }

    function test_declineTellsTheService() {
        const opened = testCase.openBanner();
        MeetingScreensRig.ring("k5", "dm-ada-bo", "u-bo");
        tryVerify(() => findChild(opened.host, "declineCall") !== null);
        mouseClick(testCase.named(opened.host, "declineCall"));
        verify(!MeetingScreensRig.ringing());
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/calls/k5/decline") === 1, 10000);
        compare(MeetingScreensRig.location, "/chat");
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
        const opened = testCase.openBanner();
        MeetingScreensRig.ring("k6", "dm-ada-bo", "u-bo");
        tryVerify(() => findChild(opened.host, "incomingCallBanner") !== null);
        MeetingScreensRig.renderFrame(opened.host);
        verify(MeetingScreensRig.saveScreenshot(opened.host, "incoming-call-" + data.tag) !== "");
    }
}
