import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The breakout rooms dialog over the stand-in, in a live call of Ada's conversation with Bo:
// the status line, the room count's bounds, configuring, opening and closing, the Join rows of
// rooms everyone picks, help from one's room, assignments, the announcement, a refused action
// told in the dialog; screenshots.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"

    name: "BreakoutDialog"
    when: windowShown
    visible: true
    width: 1280
    height: 900

    Component {
        id: dialogComponent

        BreakoutDialog {}
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
    }

    // Ada in a joined live meeting with Bo; she manages the channel when `organiser`.
    function joined(organiser) {
        MeetingScreensRig.setChannelRole(testCase.conversation, "u-ada", organiser ? "OWNER" : "MEMBER");
        const holder = MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo"]);
        holder.join();
        tryVerify(() => MeetingSceneRules.connected(holder.state), 15000);
        tryVerify(() => holder.participants.rowCount() === 1, 10000);
        return holder;
    }

    function openDialog(organiser) {
        const route = createTemporaryObject(dialogComponent, testCase, {cubit: testCase.joined(organiser)});
        route.open();
        tryVerify(() => route.opened);
        const session = testCase.named(route.contentItem, "meeting-breakout-session");
        tryVerify(() => !session.busy, 10000);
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

    function enabled(item, name) {
        return testCase.named(item, name).pressAction !== null;
    }

    function rooms(count, assigned) {
        const list = [];
        for (let i = 0; i < count; ++i)
            list.push({name: "Room " + (i + 1), assigned: assigned !== undefined && assigned[i] !== undefined
                                                        ? assigned[i] : []});
        return list;
    }

    // Waits for the action pressed to answer and for the reading after it.
    function press(route, name) {
        const session = testCase.named(route.contentItem, "meeting-breakout-session");
        const before = session.answered;
        // What the last answer changed is laid out before the press aims at it.
        waitForRendering(route.contentItem);
        mouseClick(testCase.named(route.contentItem, name));
        tryVerify(() => session.answered > before && !session.busy, 10000);
    }

    function test_status_data() {
        return [
            {tag: "not configured", mode: 0, running: false, rooms: 0, text: "No rooms configured."},
            {tag: "three open", mode: 2, running: true, rooms: 3, text: "3 rooms open"},
            {tag: "one open", mode: 2, running: true, rooms: 1, text: "1 room open"},
            {tag: "open without rooms", mode: 1, running: true, rooms: 0, text: "0 rooms open"},
            {tag: "one ready", mode: 1, running: false, rooms: 1, text: "1 room ready"},
            {tag: "French open", mode: 2, running: true, rooms: 3, french: true, text: "3 salles ouvertes"},
            {tag: "French one ready", mode: 2, running: false, rooms: 1, french: true, text: "1 salle prête"},
        ];
    }

    function test_status(data) {
        MeetingScreensRig.setFrench(data.french === true);
        if (data.mode > 0)
            MeetingScreensRig.setBreakout(testCase.conversation, data.mode, data.running, testCase.rooms(data.rooms));
        const route = testCase.openDialog(false);
        compare(testCase.named(route.contentItem, "meeting-breakout-status").text, data.text);
        compare(testCase.shown(route.contentItem, "meeting-breakout-toggle"), data.mode > 0);
    }

    // The count stays between 1 and 20; a configuration of 25 rooms shows 25, "+" disabled.
    function test_stepper() {
        let route = testCase.openDialog(false);
        const count = testCase.named(route.contentItem, "meeting-breakout-count");
        compare(count.text, "2");
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-fewer"));
        compare(count.text, "1");
        verify(!testCase.enabled(route.contentItem, "meeting-breakout-fewer"));
        for (let i = 0; i < 19; ++i)
            mouseClick(testCase.named(route.contentItem, "meeting-breakout-more"));
        compare(count.text, "20");
        verify(!testCase.enabled(route.contentItem, "meeting-breakout-more"));
        verify(testCase.enabled(route.contentItem, "meeting-breakout-fewer"));
        route.close();

        MeetingScreensRig.reset();
        MeetingScreensRig.setBreakout(testCase.conversation, 2, false, testCase.rooms(25));
        route = testCase.openDialog(false);
        compare(testCase.named(route.contentItem, "meeting-breakout-count").text, "25");
        verify(!testCase.enabled(route.contentItem, "meeting-breakout-more"));
        verify(testCase.enabled(route.contentItem, "meeting-breakout-fewer"));
    }

    // Not configured, then configured ("rooms ready"), open, and configured again.
    function test_configureOpenClose() {
        const route = testCase.openDialog(true);
        const status = testCase.named(route.contentItem, "meeting-breakout-status");
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-mode-free"));
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-more"));
        testCase.press(route, "meeting-breakout-configure");
        compare(status.text, "3 rooms ready");
        compare(testCase.named(route.contentItem, "meeting-breakout-toggle").label, "Open rooms");
        testCase.press(route, "meeting-breakout-toggle");
        compare(status.text, "3 rooms open");
        compare(testCase.named(route.contentItem, "meeting-breakout-toggle").label, "Close rooms");
        testCase.press(route, "meeting-breakout-toggle");
        compare(status.text, "3 rooms ready");
        verify(!testCase.shown(route.contentItem, "meeting-breakout-refused"));
    }

    // Join rows only while open rooms are picked by everyone; another mode hides them at once.
    // Joining a room puts Ada there, who can then ask for help and withdraw the request.
    function test_joinRowsAndHelp() {
        MeetingScreensRig.setBreakout(testCase.conversation, 3, true, testCase.rooms(2));
        const route = testCase.openDialog(false);
        verify(testCase.shown(route.contentItem, "meeting-breakout-join-rows"));
        verify(testCase.shown(route.contentItem, "meeting-breakout-room-dm-ada-bo-room-2"));
        verify(!testCase.shown(route.contentItem, "meeting-breakout-help"));
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-mode-host"));
        verify(!testCase.shown(route.contentItem, "meeting-breakout-join-rows"));
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-mode-free"));
        verify(testCase.shown(route.contentItem, "meeting-breakout-join-rows"));

        const second = testCase.named(route.contentItem, "meeting-breakout-room-dm-ada-bo-room-2");
        const session = testCase.named(route.contentItem, "meeting-breakout-session");
        const before = session.answered;
        mouseClick(testCase.named(second, "meeting-breakout-join"));
        tryVerify(() => session.answered > before && !session.busy, 10000);
        compare(session.myRoomId, "dm-ada-bo-room-2");
        const help = testCase.named(route.contentItem, "meeting-breakout-help");
        verify(help.visible);
        compare(help.label, "Ask for help");
        testCase.press(route, "meeting-breakout-help");
        compare(help.label, "Withdraw request");
        testCase.press(route, "meeting-breakout-help");
        compare(help.label, "Ask for help");
    }

    function test_pendingHelpRequest() {
        MeetingScreensRig.setBreakout(testCase.conversation, 1, true, testCase.rooms(2, [["u-bo"], ["u-ada"]]), [1]);
        const route = testCase.openDialog(false);
        compare(testCase.named(route.contentItem, "meeting-breakout-help").label, "Withdraw request");
        verify(!testCase.shown(route.contentItem, "meeting-breakout-join-rows"));
    }

    // The rows show the service's assignments; everyone at "No room" disables Assign; a choice
    // is sent with Assign and read back.
    function test_assignments() {
        MeetingScreensRig.setBreakout(testCase.conversation, 1, false, testCase.rooms(2, [["u-bo"]]));
        const route = testCase.openDialog(true);
        const row = testCase.named(route.contentItem, "meeting-breakout-person-u-bo");
        const choice = testCase.named(row, "meeting-breakout-room-choice");
        compare(choice.value, 0);
        compare(testCase.named(choice, "dropdownText").text, "Room 1");
        compare(choice.items, [-1, 0, 1]);
        verify(testCase.enabled(route.contentItem, "meeting-breakout-assign"));
        choice.changeAction(-1);
        compare(testCase.named(choice, "dropdownText").text, "No room");
        verify(!testCase.enabled(route.contentItem, "meeting-breakout-assign"));
        choice.changeAction(1);
        testCase.press(route, "meeting-breakout-assign");
        compare(testCase.named(testCase.named(route.contentItem, "meeting-breakout-person-u-bo"),
                               "meeting-breakout-room-choice").value, 1);
        compare(MeetingScreensRig.requestsTo("POST", "/breakout-rooms/attendees"), 1);
    }

    // The room is picked as the member picks it: the drop-down, whose choices came with the
    // reading of the rooms, opens its menu over the dialog, and the entry chosen is the row's room.
    function test_assignmentPickedFromTheMenu() {
        MeetingScreensRig.setBreakout(testCase.conversation, 1, false, testCase.rooms(2));
        const route = testCase.openDialog(true);
        const row = testCase.named(route.contentItem, "meeting-breakout-person-u-bo");
        const choice = testCase.named(row, "meeting-breakout-room-choice");
        verify(MeetingScreensRig.renderFrame(route.contentItem));
        mouseClick(testCase.named(choice, "dropdownField"));
        const menu = testCase.named(choice, "dropdownMenu");
        tryVerify(() => menu.opened);
        verify(MeetingScreensRig.renderFrame(route.contentItem));
        const labelled = (item, label) => {
            if (item === null || item.children === undefined)
                return null;
            if (item.label === label && item.visible)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = labelled(item.children[i], label);
                if (found !== null)
                    return found;
            }
            return null;
        };
        tryVerify(() => labelled(menu.contentItem, "Room 2") !== null);
        mouseClick(labelled(menu.contentItem, "Room 2"));
        tryVerify(() => !menu.visible);
        compare(choice.value, 1);
        compare(testCase.named(choice, "dropdownText").text, "Room 2");
        testCase.press(route, "meeting-breakout-assign");
        compare(MeetingScreensRig.requestsTo("POST", "/breakout-rooms/attendees"), 1);
    }

    // Spaces are no announcement; a sent one empties the field and reads nothing again.
    function test_broadcast() {
        MeetingScreensRig.setBreakout(testCase.conversation, 2, true, testCase.rooms(2));
        const route = testCase.openDialog(true);
        const field = testCase.named(route.contentItem, "meeting-breakout-message");
        field.edited("   ");
        verify(!testCase.enabled(route.contentItem, "meeting-breakout-broadcast"));
        field.edited("  Back in five minutes ");
        verify(testCase.enabled(route.contentItem, "meeting-breakout-broadcast"));
        const reads = MeetingScreensRig.requestsTo("GET", "/breakout-rooms");
        testCase.press(route, "meeting-breakout-broadcast");
        compare(MeetingScreensRig.broadcasts(testCase.conversation), ["Back in five minutes"]);
        compare(field.text, "");
        compare(MeetingScreensRig.requestsTo("GET", "/breakout-rooms"), reads);
    }

    // A member who does not manage the channel is refused: the dialog says so, keeps its choices.
    function test_refused_data() {
        return [
            {tag: "English", french: false, text: "The service refused this action."},
            {tag: "French", french: true, text: "Le service a refusé cette action."},
        ];
    }

    function test_refused(data) {
        MeetingScreensRig.setFrench(data.french);
        const route = testCase.openDialog(false);
        mouseClick(testCase.named(route.contentItem, "meeting-breakout-more"));
        testCase.press(route, "meeting-breakout-configure");
        const refused = testCase.named(route.contentItem, "meeting-breakout-refused");
        verify(refused.visible);
        compare(refused.text, data.text);
        compare(testCase.named(route.contentItem, "meeting-breakout-count").text, "3");
        compare(testCase.named(route.contentItem, "meeting-breakout-status").text,
                data.french ? "Aucune salle configurée." : "No rooms configured.");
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
        MeetingScreensRig.setBreakout(testCase.conversation, 3, true, testCase.rooms(2, [["u-bo"], ["u-ada"]]));
        const route = testCase.openDialog(true);
        const card = testCase.named(route.contentItem, "meeting-breakout-card");
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "breakout-dialog-" + data.tag) !== "");
    }
}
