import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The participants panel on its own, in an area of side-panel width, over the real container
// and the stand-in, signed in as Ada: what each kind of member is offered, the participant
// menu and the requests its entries send, refusals that put the state back and say why, the
// lobby, the removed, ringing, adding people, the meeting link, and screenshots.
TestCase {
    id: testCase

    readonly property string meeting: "mt-northwind"
    readonly property var rita: ({userId: "g-rita", name: "Rita (Northwind)", guest: true})
    readonly property var sam: ({userId: "u-sam", name: "Sam Okoro", guest: false})

    name: "ParticipantsPanel"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent

        Rectangle {
            id: host

            required property var holder
            property alias panel: panel
            property alias scene: scene
            // The add-people dialog's exclusions, as the panel asked for them.
            property var excluded: null
            property int inviteRequests: 0
            property int attendanceRequests: 0

            color: FluentTheme.colors.background1

            InMeetingScene {
                id: scene

                cubit: host.holder
            }

            MeetingParticipantsPanel {
                id: panel

                anchors.fill: parent
                cubit: host.holder
                scene: scene
                onNotice: text => scene.showNotice(text)
                onAddPeopleRequested: ids => host.excluded = ids
                onInvitePeopleRequested: host.inviteRequests += 1
                onAttendanceReportRequested: host.attendanceRequests += 1
            }
        }
    }

    function init() {
        MeetingScreensRig.reset();
        MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", "MEMBER");
        MeetingScreensRig.setLobby(null, testCase.meeting, [testCase.rita]);
    }

    function openPanel(holder, width, height) {
        const host = createTemporaryObject(hostComponent, testCase, {
            holder: holder,
            width: width === undefined ? 320 : width,
            height: height === undefined ? testCase.height : height
        });
        verify(host !== null);
        return host;
    }

    // Ada in the Northwind call with `present`; she hosts it (and manages its channel) when
    // `moderating`.
    function liveMeeting(present, moderating) {
        if (moderating)
            MeetingScreensRig.setChannelRole(testCase.meeting, "u-ada", "ADMIN");
        const holder = MeetingScreensRig.liveMeeting(testCase.meeting, present, moderating ? "u-ada" : "u-kit");
        holder.join();
        tryVerify(() => MeetingSceneRules.connected(holder.state), 15000);
        tryVerify(() => holder.participants.rowCount() === present.length, 10000);
        if (moderating)
            tryVerify(() => holder.state.moderator, 10000);
        return holder;
    }

    function holderFor(kind, present) {
        if (kind === "demo")
            return MeetingScreensRig.demoMeeting(present.length);
        return testCase.liveMeeting(present, kind === "moderator");
    }

    function shown(item, name) {
        const found = findChild(item, name);
        return found !== null && found.visible;
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function overlay(host) {
        return host.Window.window.contentItem;
    }

    // A pop-up, or an element of one, found by name once it is open.
    function popupPart(host, name) {
        const found = findChild(host, name);
        return found !== null ? found : findChild(testCase.overlay(host), name);
    }

    function closeMenu(host) {
        const menu = testCase.popupPart(host, "meeting-participant-menu");
        menu.close();
        tryVerify(() => !menu.visible, 10000);
    }

    // The participant menu of `userId`, opened by its More options button.
    function openMenu(host, userId) {
        mouseClick(testCase.named(host, "meeting-participant-more-" + userId));
        tryVerify(() => testCase.popupPart(host, "meeting-participant-menu") !== null
                  && testCase.popupPart(host, "meeting-participant-menu").opened);
        return testCase.popupPart(host, "meeting-participant-menu");
    }

    function menuActions(host) {
        return host.panel.menuEntries.map(entry => entry.action);
    }

    function choose(host, userId, action) {
        const menu = testCase.openMenu(host, userId);
        tryVerify(() => testCase.popupPart(host, "meeting-participant-" + action) !== null, 5000, action);
        mouseClick(testCase.popupPart(host, "meeting-participant-" + action));
        tryVerify(() => !menu.visible, 10000);
    }

    function participant(holder, userId) {
        for (let row = 0; row < holder.participants.rowCount(); ++row) {
            const index = holder.participants.index(row, 0);
            if (holder.participants.data(index, 257) === userId)
                return index;
        }
        return null;
    }

    function micOn(holder, userId) {
        return holder.participants.data(testCase.participant(holder, userId), 259);
    }

    function test_sectionsByKindOfMember_data() {
        return [
            {tag: "demo", kind: "demo", lobby: false, removed: false, copy: false, revoke: false, add: false,
             attendance: false, invite: true},
            {tag: "attendee", kind: "attendee", lobby: false, removed: false, copy: true, revoke: false,
             add: true, attendance: false, invite: false},
            {tag: "moderator", kind: "moderator", lobby: true, removed: true, copy: true, revoke: true, add: true,
             attendance: true, invite: false}
        ];
    }

    function test_sectionsByKindOfMember(data) {
        const holder = testCase.holderFor(data.kind, ["u-kit"]);
        const host = testCase.openPanel(holder);
        if (data.kind !== "demo")
            MeetingScreensRig.setBans(holder, testCase.meeting, ["u-lou"]);
        tryCompare(testCase.named(host, "meeting-present-header"), "text", "In this meeting (2)");
        verify(testCase.shown(host, "meeting-participant-u-ada"));
        verify(testCase.shown(host, data.kind === "demo" ? "meeting-participant-u-bo" : "meeting-participant-u-kit"));
        compare(testCase.named(testCase.named(host, "meeting-participant-u-ada"), "meeting-participant-more-u-ada")
                .visible, false);
        tryCompare(testCase.named(host, "meeting-lobby-header"), "visible", data.lobby);
        tryCompare(testCase.named(host, "meeting-ban-header"), "visible", data.removed);
        compare(testCase.shown(host, "meeting-copy-link"), data.copy);
        compare(testCase.shown(host, "meeting-revoke-link"), data.revoke);
        compare(testCase.shown(host, "meeting-add-people"), data.add);
        compare(testCase.shown(host, "meeting-attendance-report"), data.attendance);
        compare(testCase.shown(host, "meeting-invite-someone"), data.invite);
        if (data.lobby)
            compare(testCase.named(host, "meeting-lobby-header").text, "1 person waiting");
        if (data.attendance) {
            mouseClick(testCase.named(host, "meeting-attendance-report"));
            compare(host.attendanceRequests, 1);
        }
    }

    function test_ownRowAloneInALiveMeeting() {
        const holder = testCase.liveMeeting([], false);
        const host = testCase.openPanel(holder);
        tryCompare(testCase.named(host, "meeting-present-header"), "text", "In this meeting (1)");
        const own = testCase.named(host, "meeting-participant-u-ada");
        compare(own.label, "Ada Lovelace (You)");
        verify(!own.ringable && !own.hasMenu);
    }

    // Which entries each kind of member gets, and what choosing each sends.
    function test_menuEntriesAndRequests_data() {
        return [
            {tag: "demo", kind: "demo", target: "u-bo",
             entries: ["pin", "spotlight", "mute"], sent: []},
            {tag: "attendee", kind: "attendee", target: "u-kit", entries: ["pin"], sent: []},
            {tag: "moderator", kind: "moderator", target: "u-kit",
             entries: ["pin", "spotlight", "mute", "makeCoOrganizer", "makePresenter", "remove"],
             // A presenter is no co-organizer: the hosts do not change and nothing is sent.
             sent: [["spotlight", "POST", "/participants/u-kit/spotlight", 1],
                    ["mute", "POST", "/participants/u-kit/mute", 1],
                    ["makePresenter", "PUT", "/participants/u-kit/role", 0],
                    ["makeCoOrganizer", "PUT", "/participants/u-kit/role", 1],
                    ["remove", "POST", "/participants/u-kit/kick", 1]]}
        ];
    }

    function test_menuEntriesAndRequests(data) {
        const holder = testCase.holderFor(data.kind, data.kind === "demo" ? ["u-bo", "u-cy"] : ["u-kit", "u-lou"]);
        const host = testCase.openPanel(holder);
        tryVerify(() => findChild(host, "meeting-participant-more-" + data.target) !== null, 10000);
        const menu = testCase.openMenu(host, data.target);
        compare(testCase.menuActions(host), data.entries);
        testCase.closeMenu(host);

        // Pin is local and says nothing.
        testCase.choose(host, data.target, "pin");
        tryVerify(() => holder.participants.data(testCase.participant(holder, data.target), 262) === true, 10000);
        testCase.openMenu(host, data.target);
        compare(testCase.menuActions(host)[0], "unpin");
        testCase.closeMenu(host);

        if (data.kind === "demo") {
            testCase.choose(host, data.target, "mute");
            tryVerify(() => testCase.micOn(holder, data.target) === false, 10000);
            // A muted participant's menu offers Unmute.
            testCase.openMenu(host, data.target);
            compare(testCase.menuActions(host)[2], "unmute");
            testCase.closeMenu(host);
            compare(MeetingScreensRig.requestsTo("POST", "/mute"), 0);
        }
        // Each request counted as the table expects it: one that should not go would still
        // show after the later ones.
        const expected = {};
        for (const [action, method, path, sent] of data.sent) {
            const key = method + " " + path;
            if (expected[key] === undefined)
                expected[key] = MeetingScreensRig.requestsTo(method, path);
            expected[key] += sent;
            testCase.choose(host, data.target, action);
            tryVerify(() => MeetingScreensRig.requestsTo(method, path) === expected[key], 10000, action);
            if (action === "mute") {
                tryVerify(() => testCase.micOn(holder, data.target) === false, 10000);
                testCase.openMenu(host, data.target);
                verify(testCase.menuActions(host).includes("unmute"));
                testCase.closeMenu(host);
            }
            if (action === "makeCoOrganizer") {
                // A co-organizer can be made participant again, and nothing else.
                testCase.openMenu(host, data.target);
                const actions = testCase.menuActions(host);
                testCase.closeMenu(host);
                verify(actions.includes("makeParticipant") && !actions.includes("makeCoOrganizer")
                       && !actions.includes("makePresenter"), actions.join());
            }
        }
        if (data.kind === "moderator") {
            // The removed participant joins the Removed section.
            tryVerify(() => testCase.shown(host, "meeting-ban-u-kit"), 10000);
            compare(MeetingScreensRig.requestsTo("PUT", "/participants/u-kit/role"), expected["PUT /participants/u-kit/role"]);
        }
        // Nothing was refused (the scene may have announced the lobby meanwhile).
        verify(host.scene.noticeText !== "The service refused this action.");
    }

    // A refused moderation action: the state is as before and the panel says why.
    function test_refusalPutsTheStateBack_data() {
        return [
            {tag: "mute", action: "mute", method: "POST", path: "/calls/:id/participants/:u/mute",
             text: "The service refused this action."},
            {tag: "spotlight", action: "spotlight", method: "POST", path: "/calls/:id/participants/:u/spotlight",
             text: "The service refused this action."},
            {tag: "role", action: "makeCoOrganizer", method: "PUT", path: "/calls/:id/participants/:u/role",
             text: "The service refused this action."},
            {tag: "remove", action: "remove", method: "POST", path: "/calls/:id/participants/:u/kick",
             text: "The service refused this action."}
        ];
    }

    function test_refusalPutsTheStateBack(data) {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        tryVerify(() => findChild(host, "meeting-participant-more-u-kit") !== null, 10000);
        const state = JSON.stringify(holder.participants.data(testCase.participant(holder, "u-kit"), 259));
        MeetingScreensRig.refuseNext(data.method, data.path, 403);
        testCase.choose(host, "u-kit", data.action);
        tryCompare(host.scene, "noticeText", data.text, 10000);
        compare(JSON.stringify(testCase.micOn(holder, "u-kit")), state);
        testCase.openMenu(host, "u-kit");
        compare(testCase.menuActions(host), ["pin", "spotlight", "mute", "makeCoOrganizer", "makePresenter", "remove"]);
        testCase.closeMenu(host);
        verify(!testCase.shown(host, "meeting-ban-u-kit"));
    }

    function test_lobbyAdmitDenyAndAdmitAll() {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        tryVerify(() => testCase.shown(host, "meeting-lobby-g-rita"), 10000);
        compare(testCase.named(host, "meeting-lobby-header").text, "1 person waiting");
        verify(!testCase.shown(host, "meeting-lobby-admit-all"));
        // A guest is named with their guest label.
        verify(testCase.named(host, "meeting-lobby-g-rita").label.startsWith("Rita (Northwind) ("));
        verify(testCase.shown(host, "meeting-lobby-deny-g-rita"));

        MeetingScreensRig.setLobby(holder, testCase.meeting, [testCase.rita, testCase.sam]);
        tryVerify(() => testCase.shown(host, "meeting-lobby-u-sam"), 10000);
        compare(testCase.named(host, "meeting-lobby-header").text, "2 people waiting");
        verify(testCase.shown(host, "meeting-lobby-admit-all"));

        mouseClick(testCase.named(host, "meeting-lobby-admit-g-rita"));
        tryVerify(() => findChild(host, "meeting-lobby-g-rita") === null, 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/lobby/admit/g-rita") === 1, 10000);
        mouseClick(testCase.named(host, "meeting-lobby-deny-u-sam"));
        tryVerify(() => !testCase.shown(host, "meeting-lobby-header"), 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/lobby/deny/u-sam") === 1, 10000);

        MeetingScreensRig.setLobby(holder, testCase.meeting, [testCase.rita, testCase.sam]);
        tryVerify(() => testCase.shown(host, "meeting-lobby-admit-all"), 10000);
        mouseClick(testCase.named(host, "meeting-lobby-admit-all"));
        tryVerify(() => !testCase.shown(host, "meeting-lobby-header"), 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("POST", "/lobby/admit-all") === 1, 10000);
        compare(host.scene.noticeText.indexOf("allowed"), -1);
    }

    // Refused lobby and removal actions: the rows come back with the text of each.
    function test_lobbyAndRemovalRefusals_data() {
        return [
            {tag: "admit", control: "meeting-lobby-admit-g-rita", path: "/channels/:c/lobby/admit/:u",
             row: "meeting-lobby-g-rita", text: "You are not allowed to admit people in this channel."},
            {tag: "deny", control: "meeting-lobby-deny-g-rita", path: "/channels/:c/lobby/deny/:u",
             row: "meeting-lobby-g-rita", text: "Couldn't deny entry."},
            {tag: "admit all", control: "meeting-lobby-admit-all", path: "/channels/:c/lobby/admit-all",
             row: "meeting-lobby-u-sam", text: "Couldn't admit everyone."},
            {tag: "readmit", control: "meeting-ban-readmit-u-lou", path: "/calls/:id/participants/:u/ban",
             method: "DELETE", row: "meeting-ban-u-lou", text: "The readmission was refused."}
        ];
    }

    function test_lobbyAndRemovalRefusals(data) {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.setLobby(holder, testCase.meeting, [testCase.rita, testCase.sam]);
        MeetingScreensRig.setBans(holder, testCase.meeting, ["u-lou"]);
        tryVerify(() => testCase.shown(host, data.row), 10000);
        tryVerify(() => testCase.shown(host, "meeting-lobby-u-sam"), 10000);
        MeetingScreensRig.refuseNext(data.method === undefined ? "POST" : data.method, data.path, 403);
        mouseClick(testCase.named(host, data.control));
        tryCompare(host.scene, "noticeText", data.text, 10000);
        tryVerify(() => testCase.shown(host, data.row), 10000);
        if (data.tag === "readmit")
            compare(testCase.named(host, "meeting-ban-header").text, "1 person removed");
        else
            compare(testCase.named(host, "meeting-lobby-header").text, "2 people waiting");
    }

    function test_removedAndReadmitted() {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.setBans(holder, testCase.meeting, ["u-lou", "u-nobody"]);
        tryVerify(() => testCase.shown(host, "meeting-ban-u-nobody"), 10000);
        compare(testCase.named(host, "meeting-ban-header").text, "2 people removed");
        // Someone without a name is shown by user id.
        compare(testCase.named(host, "meeting-ban-u-nobody").label, "u-nobody");
        // The rows that just came are laid out before the press aims at one of them.
        waitForRendering(host);
        mouseClick(testCase.named(host, "meeting-ban-readmit-u-lou"));
        tryVerify(() => findChild(host, "meeting-ban-u-lou") === null, 10000);
        tryVerify(() => MeetingScreensRig.requestsTo("DELETE", "/participants/u-lou/ban") === 1, 10000);
        compare(testCase.named(host, "meeting-ban-header").text, "1 person removed");
    }

    function test_ringing() {
        const holder = testCase.liveMeeting(["u-kit"], false);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.expectPeople(holder, [{id: "u-lou", name: "Lou Ferris"}, {id: "", name: "Guest by mail"}]);
        tryVerify(() => testCase.shown(host, "meeting-invited-u-lou"), 10000);
        verify(testCase.shown(host, "meeting-invited-header"));
        verify(testCase.shown(host, "meeting-ring-u-lou"));
        // An invitee without a user id cannot be rung.
        const unnamed = findChild(host, "meeting-invited-");
        verify(unnamed !== null && unnamed.visible && !unnamed.ringable);
        verify(!testCase.named(host, "meeting-invited-u-lou").hasMenu);

        mouseClick(testCase.named(host, "meeting-ring-u-lou"));
        tryCompare(host.scene, "noticeText", "Ringing 1 person", 10000);
        mouseClick(testCase.named(host, "meeting-ring-all"));
        tryCompare(host.scene, "noticeText", "No one to ring: everyone is already here.", 10000);
        MeetingScreensRig.refuseNext("POST", "/calls/:id/ring", 500);
        mouseClick(testCase.named(host, "meeting-ring-all"));
        tryCompare(host.scene, "noticeText", "Couldn't ring.", 10000);
    }

    function test_invitedSectionInADemoMeetingIsEmpty() {
        const holder = MeetingScreensRig.demoMeeting(2);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.expectPeople(holder, [{id: "u-zed", name: "Zed Quill"}]);
        // In a demonstration the invitee joins at once, and nobody is listed as invited.
        tryVerify(() => testCase.shown(host, "meeting-participant-u-zed"), 10000);
        verify(!testCase.shown(host, "meeting-invited-header"));
        verify(!testCase.shown(host, "meeting-ring-all"));
    }

    function test_addPeople() {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.expectPeople(holder, [{id: "u-lou", name: "Lou Ferris"}]);
        mouseClick(testCase.named(host, "meeting-add-people"));
        verify(host.excluded !== null);
        for (const id of ["u-ada", "u-kit", "u-lou"])
            verify(host.excluded.includes(id), id);

        // Nothing chosen: nothing sent, nothing said.
        host.panel.addPeople([], []);
        // The first is refused, the second added.
        MeetingScreensRig.refuseNext("POST", "/channels/:c/members", 403);
        host.panel.addPeople([{id: "u-bo", name: "Bo Marsh"}, {id: "u-cy", name: "Cy Young"}], []);
        tryCompare(host.scene, "noticeText", "1 person added · Only a channel moderator can add people.", 10000);
        compare(MeetingScreensRig.requestsTo("POST", "/channels/" + testCase.meeting + "/members"), 2);

        host.panel.addPeople([], ["ana@example.test", " ben@example.test ", "ana@example.test"]);
        tryCompare(host.scene, "noticeText", "2 invitations sent", 10000);
        MeetingScreensRig.refuseNext("POST", "/channels/:c/import-emails", 429);
        host.panel.addPeople([], ["cleo@example.test"]);
        tryCompare(host.scene, "noticeText", "Too many invitations sent. Try again in a minute.", 10000);
    }

    function test_demoInvite() {
        const holder = MeetingScreensRig.demoMeeting(1);
        const host = testCase.openPanel(holder);
        mouseClick(testCase.named(host, "meeting-invite-someone"));
        compare(host.inviteRequests, 1);
        host.panel.invitePeople([{id: "u-zed", name: "Zed Quill"}]);
        tryVerify(() => testCase.shown(host, "meeting-participant-u-zed"), 10000);
        compare(testCase.named(host, "meeting-present-header").text, "In this meeting (3)");
        compare(host.scene.noticeText, "");
    }

    // The copied link carries the passcode when there is one, else the join token; neither
    // reaches the log.
    function test_copyLink_data() {
        return [
            {tag: "passcode and token", passcode: "482913", token: "jt-secret-1", code: "482913"},
            {tag: "token only", passcode: "", token: "jt-secret-2", code: "jt-secret-2"},
            {tag: "passcode only", passcode: "770001", token: "", code: "770001"}
        ];
    }

    function test_copyLink(data) {
        const holder = testCase.liveMeeting(["u-kit"], false);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.setClipboardText("");
        MeetingScreensRig.answerMeetingAccess("731009900", data.passcode, data.token);
        MeetingScreensRig.captureLog(true);
        mouseClick(testCase.named(host, "meeting-copy-link"));
        tryCompare(host.scene, "noticeText", "Link copied", 10000);
        MeetingScreensRig.captureLog(false);
        compare(MeetingScreensRig.clipboardText(),
                MeetingScreensRig.meetingWebBase() + "/meet/731009900?p=" + data.code);
        for (const line of MeetingScreensRig.capturedLog()) {
            verify(data.passcode === "" || line.indexOf(data.passcode) === -1, line);
            verify(data.token === "" || line.indexOf(data.token) === -1, line);
        }
    }

    function test_copyLinkWithoutAccess() {
        const holder = testCase.liveMeeting(["u-kit"], false);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.setClipboardText("before");
        MeetingScreensRig.refuseNext("POST", "/channels/:c/meeting-access", 404);
        mouseClick(testCase.named(host, "meeting-copy-link"));
        tryCompare(host.scene, "noticeText", "No meeting link for this conversation.", 10000);
        compare(MeetingScreensRig.clipboardText(), "before");
    }

    function test_revokeAsksFirst() {
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        const revokes = () => MeetingScreensRig.requestsTo("DELETE", "/channels/" + testCase.meeting + "/meeting-access");

        mouseClick(testCase.named(host, "meeting-revoke-link"));
        tryVerify(() => testCase.popupPart(host, "meeting-revoke-dialog") !== null
                  && testCase.popupPart(host, "meeting-revoke-dialog").opened);
        const dialog = testCase.popupPart(host, "meeting-revoke-dialog");
        compare(testCase.popupPart(host, "dialogTitle").text,
                "Revoke the meeting link? The number will stop working and guests who already joined will be removed.");
        mouseClick(testCase.popupPart(host, "meeting-revoke-cancel"));
        tryVerify(() => !dialog.visible, 10000);
        // Dismissed with Escape: no as well.
        mouseClick(testCase.named(host, "meeting-revoke-link"));
        tryVerify(() => dialog.opened, 10000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !dialog.visible, 10000);
        compare(revokes(), 0);

        MeetingScreensRig.refuseNext("DELETE", "/channels/:c/meeting-access", 503);
        mouseClick(testCase.named(host, "meeting-revoke-link"));
        tryVerify(() => dialog.opened, 10000);
        mouseClick(testCase.popupPart(host, "meeting-revoke-confirm"));
        tryCompare(host.scene, "noticeText", "The setting wasn't saved.", 10000);

        mouseClick(testCase.named(host, "meeting-revoke-link"));
        tryVerify(() => dialog.opened, 10000);
        mouseClick(testCase.popupPart(host, "meeting-revoke-confirm"));
        tryCompare(host.scene, "noticeText", "Meeting link revoked. Guests who had joined were removed.", 10000);
        compare(revokes(), 2);
    }

    function test_frenchTexts() {
        MeetingScreensRig.setFrench(true);
        const holder = testCase.liveMeeting(["u-kit"], true);
        const host = testCase.openPanel(holder);
        MeetingScreensRig.setLobby(holder, testCase.meeting, [testCase.rita, testCase.sam]);
        MeetingScreensRig.setBans(holder, testCase.meeting, ["u-lou"]);
        tryCompare(testCase.named(host, "meeting-lobby-header"), "text", "2 personnes attendent", 10000);
        tryCompare(testCase.named(host, "meeting-ban-header"), "text", "1 personne exclue", 10000);
        compare(testCase.named(host, "meeting-present-header").text, "Dans cette réunion (2)");
        compare(testCase.named(host, "meeting-participant-u-ada").label, "Ada Lovelace (Vous)");
        compare(testCase.named(host, "meeting-lobby-admit-all").label, "Tout admettre");
        MeetingScreensRig.refuseNext("POST", "/calls/:id/participants/:u/mute", 403);
        testCase.choose(host, "u-kit", "mute");
        tryCompare(host.scene, "noticeText", "Le service a refusé cette action.", 10000);
    }

    function test_screenshots_data() {
        return [
            {tag: "desktop-light", width: 320, dark: false},
            {tag: "desktop-dark", width: 320, dark: true},
            {tag: "phone-light", width: 390, dark: false},
            {tag: "phone-dark", width: 390, dark: true}
        ];
    }

    function test_screenshots(data) {
        MeetingScreensRig.setDark(data.dark);
        const holder = testCase.liveMeeting(["u-kit", "u-lou"], true);
        const host = testCase.openPanel(holder, data.width, 720);
        MeetingScreensRig.setLobby(holder, testCase.meeting, [testCase.rita, testCase.sam]);
        MeetingScreensRig.setBans(holder, testCase.meeting, ["u-eli"]);
        MeetingScreensRig.expectPeople(holder, [{id: "u-hana", name: "Hana Petrova"}]);
        tryVerify(() => testCase.shown(host, "meeting-lobby-u-sam") && testCase.shown(host, "meeting-ban-u-eli")
                  && testCase.shown(host, "meeting-invited-u-hana"), 10000);
        MeetingScreensRig.renderFrame(host);
        verify(MeetingScreensRig.saveScreenshot(host, "participants-panel-" + data.tag) !== "");
        if (data.tag === "desktop-light") {
            testCase.openMenu(host, "u-kit");
            MeetingScreensRig.renderFrame(host);
            verify(MeetingScreensRig.saveWindowScreenshot(host, "participants-panel-menu") !== "");
            testCase.closeMenu(host);
        }
    }
}
