import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// The teams area's menus over the sample world (Ada's teams "Product", which she owns, and
// "Design"), the channel notifications dialog and the all-channels dialog.
TestCase {
    id: testCase

    name: "TeamsMenus"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent

        Item {
            id: host

            property bool withHolder: true
            readonly property TeamsCubit cubit: host.withHolder ? AppScope.createTeamsCubit(host, "", 1280) : null

            anchors.fill: parent

            Item {
                id: anchorItem

                objectName: "anchor"
                x: 600
                y: 100
                width: 32
                height: 32
            }

            TeamsDialogs {
                objectName: "dialogs"
                anchors.fill: parent
                cubit: host.cubit
            }
        }
    }

    function init() {
        TeamsDialogsRig.reset();
        TeamsDialogsRig.setFrench(false);
    }

    function overlay() {
        return testCase.T.Overlay.overlay;
    }

    function openHost(withHolder) {
        const host = createTemporaryObject(hostComponent, testCase, {withHolder: withHolder});
        if (withHolder)
            tryVerify(() => host.cubit.teams.rowCount() > 0, 10000);
        return {host: host, dialogs: findChild(host, "dialogs"), anchor: findChild(host, "anchor")};
    }

    function menuOf(opened, name) {
        tryVerify(() => findChild(opened.dialogs, name) !== null && findChild(opened.dialogs, name).opened);
        return findChild(opened.dialogs, name);
    }

    function choose(menu, key) {
        mouseClick(findChild(menu, key));
        tryVerify(() => !menu.visible);
    }

    // The filter ticks the state's choice; choosing sets it.
    function test_filter_menu() {
        const opened = openHost(true);
        opened.dialogs.openFilterMenu(opened.anchor);
        let menu = menuOf(opened, "teams-filter-menu");
        compare(findChild(menu, "teams-filter-all").checked, true);
        compare(findChild(menu, "teams-filter-unread").checked, false);
        compare(menu.width >= 220, true);
        choose(menu, "teams-filter-unread");
        verify(opened.host.cubit.state.unreadOnly);
        opened.dialogs.openFilterMenu(opened.anchor);
        menu = menuOf(opened, "teams-filter-menu");
        compare(findChild(menu, "teams-filter-unread").checked, true);
        choose(menu, "teams-filter-all");
        verify(!opened.host.cubit.state.unreadOnly);
    }

    // "Show hidden channels" follows and flips the state; the other entries open their dialogs.
    function test_teams_more_menu() {
        const opened = openHost(true);
        opened.dialogs.openTeamsMoreMenu(opened.anchor);
        let menu = menuOf(opened, "teams-more-menu");
        compare(findChild(menu, "teams-more-show-hidden").checked, false);
        choose(menu, "teams-more-show-hidden");
        verify(opened.host.cubit.state.showHidden);
        opened.dialogs.openTeamsMoreMenu(opened.anchor);
        menu = menuOf(opened, "teams-more-menu");
        compare(findChild(menu, "teams-more-show-hidden").checked, true);
        choose(menu, "teams-more-create-channel");
        tryVerify(() => findChild(overlay(), "create-channel-dialog") !== null);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(overlay(), "create-channel-dialog") === null);
        opened.dialogs.openTeamsMoreMenu(opened.anchor);
        choose(menuOf(opened, "teams-more-menu"), "teams-more-join-or-create");
        tryVerify(() => findChild(overlay(), "join-or-create-module") !== null);
        keyClick(Qt.Key_Escape);
    }

    // The management entries need the service's holder; the pin is ticked for a favourite.
    function test_channel_menu_entries_data() {
        return [
            {tag: "with the service", holder: true, channel: "tc-product-general", management: true, pinned: true},
            {tag: "not pinned", holder: true, channel: "tc-product-roadmap", management: true, pinned: false},
            {tag: "without a holder", holder: false, channel: "tc-product-general", management: false, pinned: false}
        ];
    }

    function test_channel_menu_entries(data) {
        const opened = openHost(data.holder);
        opened.dialogs.openChannelMenu(opened.anchor, data.channel);
        const menu = menuOf(opened, "channel-more-menu");
        verify(findChild(menu, "channel-menu-notifications").visible);
        compare(findChild(menu, "channel-menu-pin").checked, data.pinned);
        compare(findChild(menu, "channel-menu-pin").label, "Pin channel");
        compare(findChild(menu, "channel-menu-settings").visible, data.management);
        compare(findChild(menu, "channel-menu-webhooks").visible, data.management);
        verify(findChild(menu, "channel-menu-hide").visible);
        keyClick(Qt.Key_Escape);
    }

    // Pin and Hide act on the holder; settings and webhooks open their dialogs.
    function test_channel_menu_actions() {
        const opened = openHost(true);
        const channel = "tc-product-roadmap";
        opened.dialogs.openChannelMenu(opened.anchor, channel);
        choose(menuOf(opened, "channel-more-menu"), "channel-menu-pin");
        tryVerify(() => TeamsDialogsRig.requestsTo("PATCH", "/channels/" + channel + "/members/me") === 1);
        compare(TeamsDialogsRig.lastBody("PATCH", "/members/me"), {favorite: true});
        opened.dialogs.openChannelMenu(opened.anchor, channel);
        choose(menuOf(opened, "channel-more-menu"), "channel-menu-hide");
        const rows = opened.dialogs.actions.allChannels(opened.host, "t-product").channels;
        compare(rows.row(channel).shown, false);
        opened.dialogs.openChannelMenu(opened.anchor, channel);
        choose(menuOf(opened, "channel-more-menu"), "channel-menu-webhooks");
        tryVerify(() => findChild(overlay(), "channel-webhooks-dialog") !== null, 10000);
        keyClick(Qt.Key_Escape);
        tryVerify(() => findChild(overlay(), "channel-webhooks-dialog") === null);
        opened.dialogs.openChannelMenu(opened.anchor, channel);
        choose(menuOf(opened, "channel-more-menu"), "channel-menu-settings");
        tryVerify(() => findChild(overlay(), "channel-settings-dialog") !== null, 10000);
        keyClick(Qt.Key_Escape);
    }

    // The levels in both languages, the one shown first, a choice that takes effect at once,
    // the same level chosen again sending nothing, and Done only closing. Pictures at both widths.
    function test_notifications_dialog_data() {
        return [
            {tag: "English 1280 light", french: false, dark: false, width: 1280,
                labels: ["All activity", "Mentions only", "Mute"], title: "Channel notifications"},
            {tag: "French 600 dark", french: true, dark: true, width: 600,
                labels: ["Toute l'activité", "Mentions seulement", "Couper le son"], title: "Notifications du canal"},
            {tag: "English 600 light", french: false, dark: false, width: 600,
                labels: ["All activity", "Mentions only", "Mute"], title: "Channel notifications"},
            {tag: "French 1280 dark", french: true, dark: true, width: 1280,
                labels: ["Toute l'activité", "Mentions seulement", "Couper le son"], title: "Notifications du canal"}
        ];
    }

    function test_notifications_dialog(data) {
        TeamsDialogsRig.setFrench(data.french);
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = openHost(true);
        const channel = "tc-product-roadmap";
        opened.dialogs.openChannelNotifications(channel);
        tryVerify(() => findChild(overlay(), "channel-notifications-dialog") !== null);
        const dialog = findChild(overlay(), "channel-notifications-dialog");
        compare(findChild(dialog, "dialogTitle").text, data.title);
        for (let level = 0; level < 3; ++level)
            compare(findChild(dialog, "channel-notifications-" + level).label, data.labels[level]);
        verify(findChild(dialog, "channel-notifications-0").chosen);
        TeamsDialogsRig.renderFrame(dialog);
        TeamsDialogsRig.saveWindowScreenshot(dialog, "channel-notifications-" + data.width + (data.dark ? "-dark" : "-light")
            + (data.french ? "-fr" : ""));
        mouseClick(findChild(dialog, "channel-notifications-1"));
        tryVerify(() => TeamsDialogsRig.requestsTo("PATCH", "/members/me") === 1);
        compare(TeamsDialogsRig.lastBody("PATCH", "/members/me"), {notificationMode: "MENTIONS"});
        verify(findChild(dialog, "channel-notifications-1").chosen);
        mouseClick(findChild(dialog, "channel-notifications-1"));
        mouseClick(findChild(dialog, "channel-notifications-2"));
        tryVerify(() => TeamsDialogsRig.requestsTo("PATCH", "/members/me") === 2);
        compare(TeamsDialogsRig.lastBody("PATCH", "/members/me"), {notificationMode: "NONE"});
        mouseClick(findChild(dialog, "channel-notifications-done"));
        tryVerify(() => findChild(overlay(), "channel-notifications-dialog") === null);
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("PATCH", "/members/me"), 2);
    }

    // "Show" follows the hidden set both ways; a team that is gone shows no channel.
    function test_all_channels() {
        const opened = openHost(true);
        opened.dialogs.openAllChannels("t-product");
        tryVerify(() => findChild(opened.dialogs, "all-channels-route").opened);
        const dialog = findChild(overlay(), "all-channels-dialog");
        const box = findChild(dialog, "channel-visible-tc-product-roadmap");
        verify(box.value);
        compare(box.label, "Show");
        mouseClick(box);
        tryVerify(() => !findChild(dialog, "channel-visible-tc-product-roadmap").value);
        mouseClick(findChild(dialog, "channel-visible-tc-product-roadmap"));
        tryVerify(() => findChild(dialog, "channel-visible-tc-product-roadmap").value);
        TeamsDialogsRig.renderFrame(dialog);
        TeamsDialogsRig.saveWindowScreenshot(dialog, "all-channels-1280-light");
        mouseClick(findChild(dialog, "all-channels-done"));
        tryVerify(() => findChild(overlay(), "all-channels-dialog") === null);
        opened.dialogs.openAllChannels("t-gone");
        tryVerify(() => findChild(overlay(), "all-channels-dialog") !== null);
        verify(findChild(findChild(overlay(), "all-channels-dialog"), "channel-visible-tc-product-roadmap") === null);
    }

    // Every member sees the same four entries; Leave acts at once.
    function test_team_menu_data() {
        return [{tag: "owner", team: "t-product"}, {tag: "member", team: "t-design"}];
    }

    function test_team_menu(data) {
        const opened = openHost(true);
        opened.dialogs.openTeamMenu(opened.anchor, data.team);
        const menu = menuOf(opened, "team-menu");
        for (const key of ["team-menu-manage", "team-menu-add-channel", "team-menu-add-member", "team-menu-leave"]) {
            verify(findChild(menu, key).visible);
            verify(findChild(menu, key).enabled);
        }
        verify(findChild(menu, "team-menu-leave").danger);
        choose(menu, "team-menu-leave");
        tryVerify(() => TeamsDialogsRig.requestsTo("DELETE", "/teams/" + data.team + "/members/u-ada") === 1);
        tryVerify(() => opened.host.cubit.teams.rowCount() === 1, 10000);
    }

    // In a menu where some entries have a tick column, every label starts at the same place.
    function test_labels_line_up_data() {
        return [
            {tag: "teams more", menu: "teams-more-menu", keys: ["teams-more-join-or-create", "teams-more-create-channel",
                "teams-more-show-hidden"]},
            {tag: "channel more", menu: "channel-more-menu", keys: ["channel-menu-notifications", "channel-menu-pin",
                "channel-menu-settings", "channel-menu-webhooks", "channel-menu-hide"]}
        ];
    }

    function test_labels_line_up(data) {
        const opened = openHost(true);
        if (data.menu === "teams-more-menu")
            opened.dialogs.openTeamsMoreMenu(opened.anchor);
        else
            opened.dialogs.openChannelMenu(opened.anchor, "tc-product-roadmap");
        const menu = menuOf(opened, data.menu);
        const starts = data.keys.map(key => {
            const label = findChild(findChild(menu, key), "menuItemLabel");
            return Math.round(label.mapToItem(null, 0, 0).x);
        });
        for (let i = 1; i < starts.length; ++i)
            compare(starts[i], starts[0], data.keys[i]);
        TeamsDialogsRig.renderFrame(opened.host);
        verify(TeamsDialogsRig.saveWindowScreenshot(opened.host, data.menu) !== "");
        keyClick(Qt.Key_Escape);
    }
}
