import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The organiser's dialogs of a live meeting over the stand-in: host controls (the attendees'
// rights, saved only when changed, a refusal and an unreachable service told apart, Mute
// everyone with the scene's notice) and who bypasses the lobby (only the changed settings sent,
// in order, a capped policy told while what was saved before it stays saved).
TestCase {
    id: testCase

    readonly property string meeting: "mt-weekly-sync"
    readonly property string refusedText: "These settings couldn't be saved: you need to be a channel organizer."
    readonly property string unsavedText: "The setting wasn't saved."

    name: "MeetingHostDialogs"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: rightsComponent

        MeetingAttendeeRightsDialog {}
    }

    Component {
        id: policyComponent

        MeetingEntryPolicyDialog {}
    }

    Component {
        id: pageComponent

        InMeetingPage {}
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
        MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", "OWNER");
        MeetingScreensRig.setMeetingAccess(testCase.meeting, "ORGANIZATION", "ALWAYS", true);
        MeetingScreensRig.allowEntryPolicies(["NOBODY", "INVITED", "ORGANIZATION", "NAMED_GUESTS"]);
        MeetingScreensRig.forgetRequests();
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

    // A live holder of the meeting channel that knows its channel.
    function liveHolder() {
        const holder = MeetingScreensRig.liveMeeting(testCase.meeting, ["u-hana", "u-eli"]);
        holder.join();
        tryVerify(() => holder.state.channelId === testCase.meeting, 15000);
        return holder;
    }

    function openRoute(component, holder) {
        const route = createTemporaryObject(component, testCase, {cubit: holder});
        route.open();
        tryVerify(() => route.opened);
        return route;
    }

    function openRights(holder) {
        const route = testCase.openRoute(rightsComponent, holder);
        return route;
    }

    function openPolicy(holder) {
        const route = testCase.openRoute(policyComponent, holder);
        tryVerify(() => !testCase.shown(route.contentItem, "meeting-entry-policy-loading"), 10000);
        return route;
    }

    function toggle(route, name) {
        mouseClick(testCase.named(route.contentItem, name));
    }

    function patches() {
        return MeetingScreensRig.requestBodies("PATCH", "/meeting-access").map(body => JSON.parse(body));
    }

    // Saving what was in force sends nothing, a right turned off and on again included.
    function test_rightsSavedOnlyWhenChanged_data() {
        return [
            {tag: "no change", flips: [], sent: 0, camera: true},
            {tag: "off and on again", flips: ["mic", "mic"], sent: 0, camera: true},
            {tag: "camera withdrawn", flips: ["camera"], sent: 1, camera: false}
        ];
    }

    function test_rightsSavedOnlyWhenChanged(data) {
        const holder = testCase.liveHolder();
        const route = testCase.openRights(holder);
        for (const word of data.flips)
            testCase.toggle(route, "attendee-rights-" + word);
        mouseClick(testCase.named(route.contentItem, "attendee-rights-save"));
        tryVerify(() => !route.opened, 10000);
        compare(MeetingScreensRig.requestsTo("PUT", "/permissions/default"), data.sent);
        compare(MeetingScreensRig.attendeeRights(holder).camera, data.camera);
        if (data.sent > 0)
            verify(MeetingScreensRig.meetingAccess(testCase.meeting).defaultPermissions !== 0);
    }

    // A refusal keeps the organiser's text; a service that failed on its side says only that the
    // setting was not saved. Either way the choices stay for another try, and Cancel leaves
    // the meeting's rights as they were.
    function test_rightsNotSaved_data() {
        return [
            {tag: "refused", role: "MEMBER", cut: false, text: testCase.refusedText},
            {tag: "unreachable", role: "OWNER", cut: true, text: testCase.unsavedText}
        ];
    }

    function test_rightsNotSaved(data) {
        const holder = testCase.liveHolder();
        MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", data.role);
        if (data.cut)
            MeetingScreensRig.failNext("PUT", "/api/v1/channels/:c/permissions/default", 500);
        const route = testCase.openRights(holder);
        testCase.toggle(route, "attendee-rights-screen");
        mouseClick(testCase.named(route.contentItem, "attendee-rights-save"));
        tryVerify(() => testCase.shown(route.contentItem, "attendee-rights-failed"), 10000);
        compare(testCase.named(route.contentItem, "attendee-rights-failed").text, data.text);
        verify(route.opened);
        const screen = testCase.named(route.contentItem, "attendee-rights-screen");
        verify(screen.enabled, "the switches work again");
        verify(!screen.value, "the choice is kept");
        mouseClick(testCase.named(route.contentItem, "attendee-rights-cancel"));
        tryVerify(() => !route.opened);
        verify(MeetingScreensRig.attendeeRights(holder).screen);
        compare(MeetingScreensRig.meetingAccess(testCase.meeting).defaultPermissions, 0);
    }

    // From the toolbar's More menu of the organiser's meeting: Mute everyone keeps the dialog open
    // and the scene tells how many microphones it muted.
    function test_hostControlsFromTheToolbar() {
        const holder = MeetingScreensRig.liveMeeting(testCase.meeting, ["u-hana", "u-eli"]);
        MeetingScreensRig.makeCallHost("u-ada");
        MeetingScreensRig.go("/meeting/" + testCase.meeting);
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: 800, cubit: holder});
        MeetingScreensRig.renderFrame(page);
        tryVerify(() => holder.state.moderator && holder.state.channelId === testCase.meeting, 15000);
        tryVerify(() => MeetingScreensRig.participantCount(holder) === 2, 10000);
        const window = page.Window.window.contentItem;
        mouseClick(testCase.named(page, "meeting-toolbar-more"));
        tryVerify(() => testCase.shown(window, "meeting-host-controls"));
        verify(testCase.shown(window, "meeting-entry-policy"));
        mouseClick(testCase.named(window, "meeting-host-controls"));
        tryVerify(() => testCase.shown(window, "attendee-rights-dialog"));
        // Once the dialog has finished growing in, so the click lands where the button is.
        tryVerify(() => testCase.named(page, "meeting-attendee-rights").opacity === 1);
        mouseClick(testCase.named(window, "attendee-rights-mute-all"));
        tryCompare(testCase.named(page, "meeting-notice"), "text", "2 microphones muted", 10000);
        verify(testCase.shown(window, "attendee-rights-dialog"));
        compare(MeetingScreensRig.requestsTo("POST", "/mute"), 2);

        mouseClick(testCase.named(window, "attendee-rights-cancel"));
        tryVerify(() => !testCase.shown(window, "attendee-rights-dialog"));
        mouseClick(testCase.named(page, "meeting-toolbar-more"));
        tryVerify(() => testCase.shown(window, "meeting-entry-policy"));
        mouseClick(testCase.named(window, "meeting-entry-policy"));
        tryVerify(() => testCase.shown(window, "meeting-entry-policy-ORGANIZATION"), 10000);
        verify(testCase.named(window, "meeting-entry-policy-ORGANIZATION").chosen);
    }

    function test_entryPolicySavesOnlyWhatChanged_data() {
        return [
            {tag: "nothing", policy: "", switches: [], sent: []},
            {tag: "policy only", policy: "NAMED_GUESTS", switches: [], sent: [{lobbyBypass: "NAMED_GUESTS"}]},
            {tag: "switches only, ask to join first", policy: "", switches: ["meeting-guest-chat", "meeting-ask-to-join"],
             sent: [{askToJoin: false}, {guestChat: "DURING_MEETING"}]},
            {tag: "all three in order", policy: "NOBODY", switches: ["meeting-ask-to-join", "meeting-guest-chat"],
             sent: [{askToJoin: false}, {guestChat: "DURING_MEETING"}, {lobbyBypass: "NOBODY"}]},
            {tag: "a switch flipped back", policy: "", switches: ["meeting-ask-to-join", "meeting-ask-to-join"], sent: []}
        ];
    }

    function test_entryPolicySavesOnlyWhatChanged(data) {
        const route = testCase.openPolicy(testCase.liveHolder());
        verify(testCase.named(route.contentItem, "meeting-entry-policy-ORGANIZATION").chosen);
        verify(testCase.named(route.contentItem, "meeting-ask-to-join").value);
        verify(!testCase.named(route.contentItem, "meeting-guest-chat").value);
        if (data.policy !== "")
            mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-" + data.policy));
        for (const name of data.switches)
            testCase.toggle(route, name);
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-save"));
        tryVerify(() => !route.opened, 10000);
        compare(testCase.patches(), data.sent);
    }

    // The organisation's cap refuses the policy; the ask-to-join change saved before it stays
    // saved, and Save again sends only the policy.
    function test_cappedPolicyKeepsWhatWasSaved() {
        const route = testCase.openPolicy(testCase.liveHolder());
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-EVERYONE"));
        testCase.toggle(route, "meeting-ask-to-join");
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-save"));
        tryVerify(() => testCase.shown(route.contentItem, "meeting-entry-policy-failed"), 10000);
        compare(testCase.named(route.contentItem, "meeting-entry-policy-failed").text,
                "Your organization doesn't allow this level of access.");
        compare(MeetingScreensRig.meetingAccess(testCase.meeting).askToJoin, false);
        compare(MeetingScreensRig.meetingAccess(testCase.meeting).lobbyBypass, "ORGANIZATION");
        verify(route.opened);

        MeetingScreensRig.allowEntryPolicies(["NOBODY", "INVITED", "ORGANIZATION", "NAMED_GUESTS", "EVERYONE"]);
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-save"));
        tryVerify(() => !route.opened, 10000);
        compare(testCase.patches(), [{askToJoin: false}, {lobbyBypass: "EVERYONE"}, {lobbyBypass: "EVERYONE"}]);
    }

    function test_entryPolicyFailures_data() {
        return [
            {tag: "refused", role: "MEMBER", cut: "", text: testCase.unsavedText},
            {tag: "unreachable", role: "OWNER", cut: "PATCH", text: testCase.unsavedText}
        ];
    }

    function test_entryPolicyFailures(data) {
        const holder = testCase.liveHolder();
        MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", data.role);
        const route = testCase.openPolicy(holder);
        if (data.cut !== "")
            MeetingScreensRig.failNext(data.cut, "/api/v1/channels/:c/meeting-access", 500);
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-INVITED"));
        mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-save"));
        tryVerify(() => testCase.shown(route.contentItem, "meeting-entry-policy-failed"), 10000);
        compare(testCase.named(route.contentItem, "meeting-entry-policy-failed").text, data.text);
        verify(testCase.named(route.contentItem, "meeting-entry-policy-INVITED").chosen, "the choice stays");
        verify(testCase.named(route.contentItem, "meeting-entry-policy-save").enabled);
        compare(MeetingScreensRig.meetingAccess(testCase.meeting).lobbyBypass, "ORGANIZATION");
    }

    // Without the policy there is nothing to choose, and nothing to save.
    function test_unreadablePolicy() {
        const holder = testCase.liveHolder();
        MeetingScreensRig.failNext("GET", "/api/v1/channels/:c/meeting-access", 500);
        const route = testCase.openPolicy(holder);
        verify(testCase.shown(route.contentItem, "meeting-entry-policy-unavailable"));
        verify(!testCase.shown(route.contentItem, "meeting-entry-policy-ORGANIZATION"));
        verify(!testCase.named(route.contentItem, "meeting-entry-policy-save").enabled);
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [400, 1280]) {
            for (const dialog of ["rights", "policy"]) {
                rows.push({tag: dialog + "-" + width + "-light", dialog: dialog, width: width, dark: false});
                rows.push({tag: dialog + "-" + width + "-dark", dialog: dialog, width: width, dark: true});
            }
        }
        return rows;
    }

    // Each with its failure line, to see it too.
    function test_screenshots(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        MeetingScreensRig.setDark(data.dark);
        const holder = testCase.liveHolder();
        MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", "MEMBER");
        let route = null;
        let card = null;
        if (data.dialog === "rights") {
            route = testCase.openRights(holder);
            testCase.toggle(route, "attendee-rights-chat");
            mouseClick(testCase.named(route.contentItem, "attendee-rights-save"));
            tryVerify(() => testCase.shown(route.contentItem, "attendee-rights-failed"), 10000);
            card = testCase.named(route.contentItem, "attendee-rights-dialog");
        } else {
            route = testCase.openPolicy(holder);
            mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-NOBODY"));
            mouseClick(testCase.named(route.contentItem, "meeting-entry-policy-save"));
            tryVerify(() => testCase.shown(route.contentItem, "meeting-entry-policy-failed"), 10000);
            card = testCase.named(route.contentItem, "meeting-entry-policy-dialog");
        }
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "meeting-host-dialogs-" + data.tag) !== "");
    }
}
