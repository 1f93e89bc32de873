import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// The channel settings dialog over the stand-in's sample world, where Ada owns "Roadmap": the
// view by role, the members' menus and what a change does to them, refusals against changes
// that never reached the service, rename, delete, and an answer that comes after the dialog
// closed.
TestCase {
    id: testCase

    readonly property string roadmap: "tc-product-roadmap"

    name: "ChannelSettings"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent

        Item {
            id: host

            readonly property TeamsCubit cubit: AppScope.createTeamsCubit(host, "", 1280)
            readonly property TeamsDialogActions actions: AppScope.createTeamsDialogActions(host, host.cubit)
            property int closedCount: 0

            anchors.fill: parent

            ChannelSettingsDialog {
                objectName: "settingsHost"
                actions: host.actions
                onClosed: host.closedCount += 1
            }
        }
    }

    function init() {
        TeamsDialogsRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    // Scrolls the dialog's body to `item` and clicks it. A frame first: the layouts place what
    // was just loaded (and the body takes its new height) when the window is next polished, and a
    // click aimed before that can fall beside the control or outside the window.
    function press(dialog, item) {
        verify(item !== null);
        verify(TeamsDialogsRig.renderFrame(dialog), "the dialog is laid out");
        const body = findChild(dialog, "dialogBody");
        const top = item.mapToItem(body.contentItem, 0, 0).y;
        if (top < body.contentY || top + item.height > body.contentY + body.height)
            body.contentY = Math.max(0, Math.min(top - 24, body.contentHeight - body.height));
        mouseClick(item);
    }

    function overlay() {
        return testCase.T.Overlay.overlay;
    }

    function openSettings(channelId) {
        const host = createTemporaryObject(hostComponent, testCase);
        const settings = findChild(host, "settingsHost");
        // The page has its teams by the time a menu offers the settings.
        tryVerify(() => host.cubit.teams.rowCount() > 0, 10000);
        settings.openFor(channelId, "");
        tryVerify(() => settings.route !== null && settings.route.opened, 10000);
        const dialog = settings.route.contentItem.item;
        verify(dialog !== null);
        return {host: host, settings: settings, dialog: dialog, session: settings.session};
    }

    // The dialog is shown, and every read it made, with those of the parts it loads once its
    // own are in, is answered.
    function waitLoaded(opened) {
        tryVerify(() => !opened.session.loading, 10000);
        tryVerify(() => findChild(opened.dialog, "channel-read-only") !== null);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
    }

    function memberRow(dialog, userId) {
        return findChild(dialog, "channel-member-" + userId);
    }

    function openMemberMenu(opened, userId) {
        const row = memberRow(opened.dialog, userId);
        verify(row !== null, "a row for " + userId);
        press(opened.dialog, findChild(row, "more"));
        tryVerify(() => findChild(opened.settings, "channel-member-menu") !== null
                  && findChild(opened.settings, "channel-member-menu").opened);
        return findChild(opened.settings, "channel-member-menu");
    }

    // A plain member sees the notice and their own settings; every other role, an unknown one
    // included, the manager view. Pictures at both widths, light and dark.
    function test_view_by_role_data() {
        const data = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                data.push({tag: "owner " + width + (dark ? " dark" : " light"), role: "OWNER", width: width,
                    dark: dark, manager: true, shot: true});
        }
        data.push({tag: "admin", role: "ADMIN", width: 1280, dark: false, manager: true, shot: false});
        data.push({tag: "member 600 light", role: "MEMBER", width: 600, dark: false, manager: false, shot: true});
        data.push({tag: "member 1280 dark", role: "MEMBER", width: 1280, dark: true, manager: false, shot: true});
        data.push({tag: "role unread", role: "", width: 1280, dark: false, manager: true, shot: false});
        return data;
    }

    function test_view_by_role(data) {
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        // The role is read from the same members list, at the same time as the members: both
        // reads fail, whichever reaches the service first.
        if (data.role === "") {
            TeamsDialogsRig.refuseNext("GET", "/channels/:c/members", 500);
            TeamsDialogsRig.refuseNext("GET", "/channels/:c/members", 500);
        }
        else if (data.role !== "OWNER")
            TeamsDialogsRig.setRole(roadmap, "u-ada", data.role);
        const opened = openSettings(roadmap);
        compare(findChild(opened.dialog, "dialogTitle").text, "Channel settings");
        compare(opened.dialog.width, data.width < 480 ? data.width - 24 : 460);
        const notice = findChild(opened.dialog, "channel-settings-member-notice");
        compare(notice.visible, !data.manager);
        if (data.manager) {
            waitLoaded(opened);
            if (data.role === "") {
                verify(findChild(opened.dialog, "channel-members-failed").visible);
            } else {
                verify(memberRow(opened.dialog, "u-bo") !== null);
                compare(findChild(memberRow(opened.dialog, "u-ada"), "more").visible, false);
            }
            tryVerify(() => findChild(opened.dialog, "channel-invite-inv-roadmap") !== null, 10000);
            tryVerify(() => findChild(opened.dialog, "channel-ban-ban-roadmap-gus") !== null);
        } else {
            compare(notice.text, "Only a channel owner or admin can change these settings.");
            tryVerify(() => findChild(opened.dialog, "channel-notify-ALL") !== null, 10000);
            verify(findChild(opened.dialog, "channel-public") === null);
            compare(TeamsDialogsRig.requestsTo("GET", "/invites"), 0);
        }
        if (data.shot) {
            TeamsDialogsRig.renderFrame(opened.dialog);
            TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "channel-settings-" + data.role.toLowerCase() + "-"
                + data.width + (data.dark ? "-dark" : "-light"));
        }
    }

    // A member's menu offers what their role and mute allow; the member's own row has none.
    function test_member_menu_entries_data() {
        return [
            {tag: "member", userId: "u-bo", role: "MEMBER", makeAdmin: true, removeRights: false, unmute: false},
            {tag: "admin", userId: "u-bo", role: "ADMIN", makeAdmin: false, removeRights: true, unmute: false},
            {tag: "owner", userId: "u-bo", role: "OWNER", makeAdmin: true, removeRights: true, unmute: false},
            {tag: "muted member", userId: "u-eli", role: "MEMBER", makeAdmin: true, removeRights: false, unmute: true}
        ];
    }

    function test_member_menu_entries(data) {
        TeamsDialogsRig.setRole(roadmap, data.userId, data.role);
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        compare(findChild(memberRow(opened.dialog, data.userId), "role").text, data.role);
        const menu = openMemberMenu(opened, data.userId);
        compare(findChild(menu, "channel-member-make-admin").visible, data.makeAdmin);
        compare(findChild(menu, "channel-member-remove-rights").visible, data.removeRights);
        compare(findChild(menu, "channel-member-unmute").visible, data.unmute);
        compare(findChild(menu, "channel-member-mute").visible, !data.unmute);
        compare(findChild(menu, "channel-member-ban").visible, true);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.opened);
    }

    // After a role change, a mute or a ban the members section shows the service's new state.
    function test_member_actions_show_the_new_members_data() {
        return [
            {tag: "make admin", entry: "channel-member-make-admin", path: "/members/u-bo/role"},
            {tag: "mute", entry: "channel-member-mute", path: "/members/u-bo/mute"},
            {tag: "ban", entry: "channel-member-ban", path: "/bans"}
        ];
    }

    function test_member_actions_show_the_new_members(data) {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        const menu = openMemberMenu(opened, "u-bo");
        mouseClick(findChild(menu, data.entry));
        tryVerify(() => !menu.visible);
        tryVerify(() => TeamsDialogsRig.nothingInFlight());
        tryVerify(() => TeamsDialogsRig.requestsTo(data.tag === "make admin" ? "PATCH" : "POST", data.path) === 1);
        waitLoaded(opened);
        if (data.tag === "make admin") {
            compare(TeamsDialogsRig.roleOf(roadmap, "u-bo"), "ADMIN");
            tryCompare(findChild(memberRow(opened.dialog, "u-bo"), "role"), "text", "ADMIN");
            const again = openMemberMenu(opened, "u-bo");
            verify(!findChild(again, "channel-member-make-admin").visible);
            verify(findChild(again, "channel-member-remove-rights").visible);
        } else if (data.tag === "mute") {
            verify(TeamsDialogsRig.mutedOnService(roadmap, "u-bo"));
            const again = openMemberMenu(opened, "u-bo");
            tryVerify(() => findChild(again, "channel-member-unmute").visible);
        } else {
            tryVerify(() => memberRow(opened.dialog, "u-bo") === null);
            compare(TeamsDialogsRig.banCount(roadmap), 2);
        }
        compare(findChild(opened.dialog, "channel-settings-notice").visible, false);
    }

    // A refusal keeps the rule's text; a change that never reached the service says it was not
    // saved; a later success clears either.
    function test_failure_texts_data() {
        return [
            {tag: "refused", drop: false, text: "You are not allowed to change these settings.", french: false},
            {tag: "refused French", drop: false, text: "Vous n'avez pas le droit de changer ces réglages.", french: true},
            {tag: "dropped", drop: true, text: "The setting wasn't saved.", french: false},
            {tag: "dropped French", drop: true, text: "Le réglage n'a pas été enregistré.", french: true}
        ];
    }

    function test_failure_texts(data) {
        TeamsDialogsRig.setFrench(data.french);
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        if (data.drop)
            TeamsDialogsRig.dropNext("PUT", "/channels/:c/read-only", 6);
        else
            TeamsDialogsRig.refuseNext("PUT", "/channels/:c/read-only", 403);
        press(opened.dialog, findChild(opened.dialog, "channel-read-only-switch"));
        tryVerify(() => opened.session.notice !== ChannelSettingsSession.NoNotice, 20000);
        const notice = findChild(opened.dialog, "channel-settings-notice");
        verify(notice.visible);
        compare(notice.text, data.text);
        verify(!findChild(opened.dialog, "channel-read-only-switch").value);
        // The next change goes through and clears it.
        press(opened.dialog, findChild(opened.dialog, "channel-expiration-3600"));
        tryVerify(() => opened.session.notice === ChannelSettingsSession.NoNotice, 10000);
        waitLoaded(opened);
        verify(!findChild(opened.dialog, "channel-settings-notice").visible);
        verify(findChild(opened.dialog, "channel-expiration-3600").selected);
    }

    // A change far down the dialog that fails brings the notice at the top into view, also
    // when the notice was already there from an earlier failure.
    function test_failure_far_down_shows_the_notice_data() {
        return [
            {tag: "waiting room refused", key: "channel-lobby-switch", method: "PUT", path: "/channels/:c/lobby",
                status: 403, text: "You are not allowed to change these settings."},
            {tag: "waiting room not saved", key: "channel-lobby-switch", method: "PUT", path: "/channels/:c/lobby",
                status: 0, text: "The setting wasn't saved."},
            {tag: "archive refused", key: "channel-archive", method: "POST", path: "/channels/:c/archive",
                status: 403, text: "You are not allowed to change these settings."}
        ];
    }

    function test_failure_far_down_shows_the_notice(data) {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        // Everything loaded: the advanced panel shows its controls once its reads are answered.
        tryVerify(() => findChild(opened.dialog, data.key) !== null && findChild(opened.dialog, data.key).visible
                  && TeamsDialogsRig.nothingInFlight(), 10000);
        const body = findChild(opened.dialog, "dialogBody");
        const failures = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"failed\" }", testCase);
        failures.target = opened.session;
        for (let round = 0; round < 2; ++round) {
            if (data.status === 0)
                TeamsDialogsRig.dropNext(data.method, data.path, 6);
            else
                TeamsDialogsRig.refuseNext(data.method, data.path, data.status);
            press(opened.dialog, findChild(opened.dialog, data.key));
            verify(body.contentY > 0, "the control is below the first screen");
            tryCompare(failures, "count", round + 1, 30000);
            const notice = findChild(opened.dialog, "channel-settings-notice");
            compare(notice.text, data.text);
            tryVerify(() => {
                const top = notice.mapToItem(body.contentItem, 0, 0).y;
                return notice.visible && top >= body.contentY && top + notice.height <= body.contentY + body.height;
            }, 5000, "the notice is in view");
        }
    }

    // A blank or unchanged name sends nothing; a new one is sent trimmed.
    function test_rename_data() {
        return [
            {tag: "blank", text: "   ", sent: false},
            {tag: "unchanged", text: " Roadmap ", sent: false},
            {tag: "new", text: "  Plans  ", sent: true}
        ];
    }

    function test_rename(data) {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        opened.session.nameText = data.text;
        press(opened.dialog, findChild(opened.dialog, "channel-rename"));
        verify(TeamsDialogsRig.roundTrip());
        tryVerify(() => TeamsDialogsRig.nothingInFlight());
        compare(TeamsDialogsRig.requestsTo("PATCH", "/channels/" + roadmap), data.sent ? 1 : 0);
        compare(TeamsDialogsRig.channelName(roadmap), data.sent ? "Plans" : "Roadmap");
        if (data.sent)
            compare(TeamsDialogsRig.lastBody("PATCH", "/channels/" + roadmap), {name: "Plans"});
    }

    // Delete asks first: Cancel or Escape sends nothing; Delete deletes and closes the dialog.
    function test_delete_asks_first_data() {
        return [{tag: "cancel", how: "cancel"}, {tag: "escape", how: "escape"}, {tag: "delete", how: "delete"},
            {tag: "enter", how: "enter"}];
    }

    function test_delete_asks_first(data) {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        press(opened.dialog, findChild(opened.dialog, "channel-delete"));
        tryVerify(() => findChild(opened.settings, "channel-delete-confirm") !== null
                  && findChild(opened.settings, "channel-delete-confirm").opened);
        const confirm = findChild(overlay(), "delete-confirm");
        compare(findChild(findChild(overlay(), "delete-dialog"), "dialogTitle").text, "Delete this channel?");
        compare(TeamsDialogsRig.requestsTo("DELETE", "/channels/" + roadmap), 0);
        if (data.how === "cancel")
            mouseClick(findChild(overlay(), "delete-cancel"));
        else if (data.how === "escape")
            keyClick(Qt.Key_Escape);
        else if (data.how === "enter")
            keyClick(Qt.Key_Return);
        else
            mouseClick(confirm);
        const deletes = data.how === "delete" || data.how === "enter";
        if (deletes) {
            tryVerify(() => !opened.settings.route.visible, 10000);
            verify(!TeamsDialogsRig.channelExists(roadmap));
            compare(opened.host.closedCount, 1);
        } else {
            tryVerify(() => !findChild(overlay(), "delete-confirm") || !findChild(overlay(), "delete-confirm").visible);
            verify(TeamsDialogsRig.roundTrip());
            compare(TeamsDialogsRig.requestsTo("DELETE", "/channels/" + roadmap), 0);
            verify(opened.settings.route.opened);
        }
    }

    // An answer that comes after the dialog closed changes nothing and reloads nothing.
    function test_late_answer_after_close() {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        const reads = TeamsDialogsRig.requestsTo("GET", "/channels/" + roadmap + "/capabilities");
        TeamsDialogsRig.slowAnswers(400);
        press(opened.dialog, findChild(opened.dialog, "channel-read-only-switch"));
        tryVerify(() => TeamsDialogsRig.requestsTo("PUT", "/read-only") === 1);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !opened.settings.route.visible);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        TeamsDialogsRig.slowAnswers(0);
        verify(TeamsDialogsRig.roundTrip());
        // Not one more read of this channel's settings: the closed dialog dropped the answer.
        compare(TeamsDialogsRig.requestsTo("GET", "/channels/" + roadmap + "/capabilities"), reads);
        compare(opened.host.closedCount, 1);
    }

    Component {
        id: launcherHost

        Loader {}
    }

    // The chat's conversation menu loads the same dialog by address, without a teams holder:
    // the member's role and the members come from the chat service, the name from the menu.
    function test_opened_from_the_chat() {
        const loader = createTemporaryObject(launcherHost, testCase);
        loader.setSource(PageDirectory.channelSettingsUrl(), {channelId: roadmap, channelName: "Roadmap"});
        tryVerify(() => loader.item !== null);
        const settings = findChild(loader.item, "channel-settings");
        tryVerify(() => settings.route !== null && settings.route.opened, 10000);
        const dialog = settings.route.contentItem.item;
        tryVerify(() => !settings.session.loading, 10000);
        verify(settings.session.manager);
        compare(settings.session.currentName, "Roadmap");
        tryVerify(() => findChild(dialog, "channel-member-u-bo") !== null);
        verify(!findChild(findChild(dialog, "channel-member-u-ada"), "more").visible);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !settings.route.visible);
    }

    // Tab walks the dialog's controls and comes back round; Escape closes it.
    function test_keyboard() {
        const opened = openSettings(roadmap);
        waitLoaded(opened);
        const seen = [];
        for (let i = 0; i < 80; ++i) {
            keyClick(Qt.Key_Tab);
            const item = testCase.Window.activeFocusItem;
            verify(item !== null);
            const name = item.objectName;
            if (name === "channel-read-only-switch" || name === "channel-rename" || name === "channel-delete"
                || name === "channel-settings-close" || name === "channel-invite-create")
                if (seen.indexOf(name) < 0)
                    seen.push(name);
        }
        compare(seen.sort(), ["channel-delete", "channel-invite-create", "channel-read-only-switch",
            "channel-rename", "channel-settings-close"]);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !opened.settings.route.visible);
    }
}
