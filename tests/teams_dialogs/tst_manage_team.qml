import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// Managing a team (Ada owns "Product" and is a member of "Design"), adding members through the
// directory, and the join-or-create module with the listed "Escalations" channel.
TestCase {
    id: testCase

    name: "ManageTeam"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent

        Item {
            id: host

            readonly property TeamsCubit cubit: AppScope.createTeamsCubit(host, "", 1280)

            anchors.fill: parent

            TeamsDialogs {
                objectName: "dialogs"
                anchors.fill: parent
                cubit: host.cubit
            }
        }
    }

    function init() {
        TeamsDialogsRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function overlay() {
        return testCase.T.Overlay.overlay;
    }

    function openHost() {
        const host = createTemporaryObject(hostComponent, testCase);
        tryVerify(() => host.cubit.teams.rowCount() > 0, 10000);
        return {host: host, dialogs: findChild(host, "dialogs")};
    }

    function openManage(teamId) {
        const opened = openHost();
        opened.dialogs.openManageTeam(teamId);
        tryVerify(() => findChild(opened.dialogs, "manage-team-route").opened);
        opened.dialog = findChild(opened.dialogs, "manage-team").route.contentItem.item;
        opened.session = findChild(opened.dialogs, "manage-team").session;
        return opened;
    }

    // An owner may remove others (not themself); a member sees the hint and no remove buttons.
    // Pictures at both widths, light and dark.
    function test_view_by_role_data() {
        return [
            {tag: "owner 1280 light", team: "t-product", width: 1280, dark: false, role: "Owner", canRemove: true},
            {tag: "owner 600 dark", team: "t-product", width: 600, dark: true, role: "Owner", canRemove: true},
            {tag: "member 600 light", team: "t-design", width: 600, dark: false, role: "Member", canRemove: false},
            {tag: "member 1280 dark", team: "t-design", width: 1280, dark: true, role: "Member", canRemove: false}
        ];
    }

    function test_view_by_role(data) {
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = openManage(data.team);
        compare(findChild(opened.dialog, "manage-team-role").label, data.role);
        const other = data.team === "t-product" ? "team-member-u-bo" : "team-member-u-gus";
        tryVerify(() => findChild(findChild(opened.dialog, other), "name") !== null, 10000);
        const me = findChild(opened.dialog, "team-member-u-ada");
        tryCompare(findChild(me, "name"), "text", "Ada Lovelace (You)", 10000);
        compare(findChild(opened.dialog, "manage-team-hint").visible, !data.canRemove);
        compare(findChild(me, "remove").visible, data.canRemove);
        if (data.canRemove) {
            verify(!findChild(me, "remove").enabled);
            compare(findChild(me, "remove").tooltip, "To remove yourself, use \"Leave team\".");
        }
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "manage-team-" + data.role.toLowerCase() + "-" + data.width
            + (data.dark ? "-dark" : "-light"));
    }

    // A long dialog scrolls with its bar beside the body: the bar covers none of the buttons at
    // the body's right edge.
    function test_scroll_bar_beside_body_data() {
        return [{tag: "600", width: 600}, {tag: "1280", width: 1280}];
    }

    function test_scroll_bar_beside_body(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = openManage("t-product");
        tryVerify(() => findChild(findChild(opened.dialog, "team-member-u-bo"), "name") !== null, 10000);
        const body = findChild(opened.dialog, "dialogBody");
        tryVerify(() => body.contentHeight > body.height, 5000, "the member list overflows");
        const bar = findChild(opened.dialog, "dialogScrollBar");
        tryVerify(() => bar.visible);
        const barLeft = bar.mapToItem(null, 0, 0).x;
        for (const key of ["manage-team-rename", "team-member-u-bo"]) {
            const control = key === "manage-team-rename" ? findChild(opened.dialog, key)
                                                         : findChild(findChild(opened.dialog, key), "remove");
            const right = control.mapToItem(null, control.width, 0).x;
            verify(right <= barLeft, key + " ends at " + right + ", the bar starts at " + barLeft);
        }
        const dialogRight = opened.dialog.mapToItem(null, opened.dialog.width, 0).x;
        verify(barLeft + bar.width <= dialogRight, "the bar stays on the card");
    }

    // The member's own remove button is disabled, yet resting the pointer on it tells why.
    function test_own_remove_tells_why() {
        const opened = openManage("t-product");
        const me = findChild(opened.dialog, "team-member-u-ada");
        tryVerify(() => findChild(me, "remove") !== null && findChild(me, "remove").visible, 10000);
        const remove = findChild(me, "remove");
        verify(!remove.enabled);
        TeamsDialogsRig.renderFrame(opened.dialog);
        mouseMove(remove, remove.width / 2, remove.height / 2);
        tryVerify(() => findChild(me, "remove-why") !== null && findChild(me, "remove-why").visible, 5000);
        compare(findChild(me, "remove-why").text, "To remove yourself, use \"Leave team\".");
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "manage-team-own-remove-why");
        // Another member's enabled button keeps its plain look: no such tip.
        const bo = findChild(opened.dialog, "team-member-u-bo");
        mouseMove(findChild(bo, "remove"), 4, 4);
        tryVerify(() => !findChild(me, "remove-why").visible);
        verify(findChild(bo, "remove-why") === null || !findChild(bo, "remove-why").visible);
    }

    // Removing a member disables every action until the answer; the member then leaves the list.
    function test_remove_member_busy() {
        const opened = openManage("t-product");
        const bo = findChild(opened.dialog, "team-member-u-bo");
        TeamsDialogsRig.slowAnswers(300);
        mouseClick(findChild(bo, "remove"));
        compare(opened.session.busy, "u-bo");
        verify(!findChild(opened.dialog, "manage-team-rename").enabled);
        verify(!findChild(opened.dialog, "manage-team-archive").enabled);
        verify(!findChild(findChild(opened.dialog, "team-member-u-cy"), "remove").enabled);
        tryCompare(opened.session, "busy", "", 10000);
        TeamsDialogsRig.slowAnswers(0);
        tryVerify(() => findChild(opened.dialog, "team-member-u-bo") === null, 10000);
    }

    // A blank or unchanged name sends nothing; a refusal shows the line; a success clears it.
    function test_rename_data() {
        return [
            {tag: "blank", text: "  ", sent: 0, refused: false},
            {tag: "unchanged", text: " Product ", sent: 0, refused: false},
            {tag: "refused", text: "Products", sent: 1, refused: true, refuse: true},
            {tag: "renamed", text: " Products ", sent: 1, refused: false}
        ];
    }

    function test_rename(data) {
        const opened = openManage("t-product");
        if (data.refuse)
            TeamsDialogsRig.refuseNext("PATCH", "/teams/:t", 403);
        opened.session.nameText = data.text;
        mouseClick(findChild(opened.dialog, "manage-team-rename"));
        if (data.sent)
            tryVerify(() => TeamsDialogsRig.requestsTo("PATCH", "/teams/t-product") === 1);
        tryVerify(() => opened.session.busy === "");
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("PATCH", "/teams/t-product"), data.sent);
        tryCompare(findChild(opened.dialog, "manage-team-refused"), "visible", data.refused);
        if (data.tag === "renamed")
            tryCompare(findChild(opened.dialog, "manage-team-name"), "text", "Products");
    }

    // Archive, then delete after asking: the message counts the channels left standalone.
    function test_archive_then_delete_data() {
        return [
            {tag: "0", count: 0, text: "Team deleted."},
            {tag: "1", count: 1, text: "Team deleted; 1 channel is now standalone."},
            {tag: "3", count: 3, text: "Team deleted; 3 channels are now standalone."}
        ];
    }

    function test_archive_then_delete(data) {
        const opened = openManage("t-product");
        verify(!findChild(opened.dialog, "manage-team-delete").visible);
        mouseClick(findChild(opened.dialog, "manage-team-archive"));
        tryVerify(() => findChild(opened.dialog, "manage-team-delete").visible, 10000);
        verify(!findChild(opened.dialog, "manage-team-archive").visible);
        TeamsDialogsRig.answerNext("DELETE", "/teams/:t", {detachedChannels: data.count}, 0);
        mouseClick(findChild(opened.dialog, "manage-team-delete"));
        tryVerify(() => findChild(opened.dialogs, "team-delete-confirm") !== null
                  && findChild(opened.dialogs, "team-delete-confirm").opened);
        compare(findChild(findChild(overlay(), "delete-dialog"), "dialogTitle").text, "Delete this team permanently?");
        compare(TeamsDialogsRig.requestsTo("DELETE", "/teams/t-product"), 0);
        mouseClick(findChild(overlay(), "delete-confirm"));
        tryVerify(() => !findChild(opened.dialogs, "manage-team-route").visible, 10000);
        const notice = findChild(opened.dialogs, "teams-notice");
        verify(notice.visible);
        compare(findChild(notice, "teams-notice-text").text, data.text);
    }

    // A refused delete leaves the dialog open with the refusal and the buttons back.
    function test_refused_delete() {
        const opened = openManage("t-product");
        mouseClick(findChild(opened.dialog, "manage-team-archive"));
        tryVerify(() => findChild(opened.dialog, "manage-team-delete").visible, 10000);
        TeamsDialogsRig.refuseNext("DELETE", "/teams/:t", 403);
        mouseClick(findChild(opened.dialog, "manage-team-delete"));
        tryVerify(() => findChild(opened.dialogs, "team-delete-confirm").opened);
        keyClick(Qt.Key_Return);
        tryVerify(() => findChild(opened.dialog, "manage-team-refused").visible, 10000);
        verify(findChild(opened.dialogs, "manage-team-route").visible);
        verify(findChild(opened.dialog, "manage-team-delete").enabled);
    }

    // Without the member list the section holds only the offline hint.
    function test_members_unknown() {
        // Both teams' member lists fail.
        TeamsDialogsRig.refuseNext("GET", "/teams/:t/members", 500);
        TeamsDialogsRig.refuseNext("GET", "/teams/:t/members", 500);
        const opened = openManage("t-product");
        compare(findChild(opened.dialog, "manage-team-hint").text,
            "The member list comes from the service; it is not known offline.");
        verify(findChild(opened.dialog, "team-member-u-bo") === null);
    }

    // The directory never suggests the team's members or the member; only the latest text's
    // answer counts; Add adds the people picked, Cancel nobody.
    function test_add_member_data() {
        return [{tag: "add", confirm: true}, {tag: "cancel", confirm: false}];
    }

    function test_add_member(data) {
        const opened = openHost();
        opened.dialogs.openAddMember("t-design");
        tryVerify(() => findChild(opened.dialogs, "add-member-route").opened);
        const dialog = findChild(overlay(), "add-member-dialog");
        const session = findChild(opened.dialogs, "add-member").session;
        verify(!findChild(dialog, "add-member-add").enabled);
        // "a" finds Ada (the member), Gus, Hana, Ivo (the team) and others who may join.
        session.search(" a ");
        tryVerify(() => TeamsDialogsRig.requestsTo("GET", "/users/search") === 1, 10000);
        tryVerify(() => session.suggestions.length > 0, 10000);
        for (const person of session.suggestions) {
            verify(["u-ada", "u-gus", "u-hana", "u-ivo"].indexOf(person.id) < 0, person.id);
            verify(!person.isMe);
        }
        // The same text once trimmed searches nothing more.
        session.search("a");
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("GET", "/users/search"), 1);
        session.picked = [session.suggestions[0]];
        verify(findChild(dialog, "add-member-add").enabled);
        const picked = session.suggestions[0].id;
        TeamsDialogsRig.renderFrame(dialog);
        TeamsDialogsRig.saveWindowScreenshot(dialog, "add-member-1280-light");
        mouseClick(findChild(dialog, data.confirm ? "add-member-add" : "add-member-cancel"));
        tryVerify(() => !findChild(opened.dialogs, "add-member-route").visible);
        if (data.confirm)
            tryVerify(() => TeamsDialogsRig.requestsTo("POST", "/teams/t-design/members") === 1, 10000);
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("POST", "/teams/t-design/members"), data.confirm ? 1 : 0);
        if (data.confirm)
            compare(TeamsDialogsRig.lastBody("POST", "/teams/t-design/members"), {userId: picked, role: "MEMBER"});
    }

    function test_late_search_answer_dropped() {
        const opened = openHost();
        opened.dialogs.openAddMember("t-design");
        tryVerify(() => findChild(opened.dialogs, "add-member-route").opened);
        const session = findChild(opened.dialogs, "add-member").session;
        TeamsDialogsRig.answerNext("GET", "/users/search",
            [{id: "u-late", displayName: "Late Answer"}], 400);
        session.search("late");
        tryVerify(() => TeamsDialogsRig.requestsTo("GET", "/users/search") === 1);
        session.search("bo");
        tryVerify(() => TeamsDialogsRig.requestsTo("GET", "/users/search") === 2);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        verify(TeamsDialogsRig.roundTrip());
        for (const person of session.suggestions)
            verify(person.id !== "u-late");
    }

    // Join disables only its own row; a success removes the row and then the section; a failure
    // gives the button back.
    function test_join_data() {
        return [{tag: "joined", fail: false}, {tag: "failed", fail: true}];
    }

    function test_join(data) {
        const opened = openHost();
        opened.dialogs.openJoinOrCreateTeam();
        tryVerify(() => findChild(opened.dialogs, "join-or-create-route").opened);
        const module = findChild(overlay(), "join-or-create-module");
        tryVerify(() => findChild(module, "join-channel-tc-support-escalations") !== null, 10000);
        verify(findChild(module, "join-or-create-channels-heading").visible);
        TeamsDialogsRig.renderFrame(module);
        TeamsDialogsRig.saveWindowScreenshot(module, "join-or-create-1280-light");
        if (data.fail)
            TeamsDialogsRig.refuseNext("POST", "/channels/:c/join", 403);
        TeamsDialogsRig.slowAnswers(300);
        const row = findChild(module, "join-channel-tc-support-escalations");
        const join = findChild(row, "join");
        mouseClick(join);
        verify(!join.enabled);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        TeamsDialogsRig.slowAnswers(0);
        if (data.fail) {
            tryVerify(() => join.enabled, 10000);
        } else {
            tryVerify(() => findChild(module, "join-channel-tc-support-escalations") === null, 10000);
            verify(!findChild(module, "join-or-create-channels-heading").visible);
        }
    }

    // The create step starts empty with Create disabled; blanks keep it so; Cancel goes back
    // and a later visit starts empty; Enter creates the team with the trimmed name.
    function test_create_team() {
        const opened = openHost();
        opened.dialogs.openJoinOrCreateTeam();
        tryVerify(() => findChild(opened.dialogs, "join-or-create-route").opened);
        const module = findChild(overlay(), "join-or-create-module");
        const session = findChild(opened.dialogs, "join-or-create").session;
        mouseClick(findChild(module, "join-or-create-tile"));
        compare(session.step, 1);
        const field = findChild(module, "join-or-create-name");
        tryVerify(() => field.editing);
        verify(!findChild(module, "join-or-create-create").enabled);
        keyClick(Qt.Key_Space);
        verify(!findChild(module, "join-or-create-create").enabled);
        keyClick(Qt.Key_Return);
        compare(session.step, 1);
        mouseClick(findChild(module, "join-or-create-cancel"));
        compare(session.step, 0);
        mouseClick(findChild(module, "join-or-create-tile"));
        compare(session.nameText, "");
        tryVerify(() => field.editing);
        for (const ch of " Ops ")
            keyClick(ch === " " ? Qt.Key_Space : ch);
        keyClick(Qt.Key_Return);
        tryVerify(() => !findChild(opened.dialogs, "join-or-create-route").visible);
        tryVerify(() => TeamsDialogsRig.requestsTo("POST", "/api/v1/teams") === 1, 10000);
        compare(TeamsDialogsRig.lastBody("POST", "/api/v1/teams"), {name: "Ops"});
    }

    // Whether the item is shown and lies wholly inside the window.
    function insideWindow(item) {
        const place = item.mapToItem(null, 0, 0);
        const window = testCase.Window.window;
        return item.visible && place.x >= 0 && place.y >= 0 && place.x + item.width <= window.width
            && place.y + item.height <= window.height;
    }

    // Add member (someone picked) and join or create (a channel listed) at phone and desktop
    // widths, light and dark: the dialog and its controls lie inside the window. Pictures.
    function test_pictures_data() {
        const rows = [];
        for (const dialog of ["add-member", "join-or-create"]) {
            for (const width of [600, 1280]) {
                for (const dark of [false, true])
                    rows.push({tag: dialog + " " + width + (dark ? " dark" : " light"), dialog: dialog, width: width, dark: dark});
            }
        }
        return rows;
    }

    function test_pictures(data) {
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = openHost();
        let dialog = null;
        let controls = [];
        if (data.dialog === "add-member") {
            opened.dialogs.openAddMember("t-design");
            tryVerify(() => findChild(opened.dialogs, "add-member-route").opened);
            dialog = findChild(overlay(), "add-member-dialog");
            const session = findChild(opened.dialogs, "add-member").session;
            session.search("e");
            tryVerify(() => session.suggestions.length > 0, 10000);
            session.picked = [session.suggestions[0]];
            controls = [findChild(dialog, "add-member-picker"), findChild(dialog, "add-member-cancel"),
                findChild(dialog, "add-member-add")];
            verify(controls[2].enabled);
        } else {
            opened.dialogs.openJoinOrCreateTeam();
            tryVerify(() => findChild(opened.dialogs, "join-or-create-route").opened);
            dialog = findChild(overlay(), "join-or-create-module");
            tryVerify(() => findChild(dialog, "join-channel-tc-support-escalations") !== null, 10000);
            const row = findChild(dialog, "join-channel-tc-support-escalations");
            controls = [findChild(dialog, "join-or-create-tile"), findChild(row, "join"),
                findChild(dialog, "join-or-create-cancel")];
        }
        tryVerify(() => insideWindow(dialog), 5000, "the dialog lies inside the window");
        for (const control of controls)
            verify(insideWindow(control), control.objectName);
        TeamsDialogsRig.renderFrame(dialog);
        TeamsDialogsRig.saveWindowScreenshot(dialog, data.dialog + "-shown-" + data.width + (data.dark ? "-dark" : "-light"));
    }
}
