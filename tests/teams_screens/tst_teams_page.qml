import QtQuick
import QtTest
import Vesk.Teams
import Vesk.TeamsScreensTest

// The teams page over the real container and the stand-in's sample teams, signed in as Ada: the
// layouts at and around each breakpoint in both palettes with the side chat's first state, the
// team a link asks for, the rail's keyboard, the header's controls by layout and mode, the
// phone's Chat tab, the meetings, the failure banner and the demo mode.
TestCase {
    id: testCase

    name: "TeamsPage"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        TeamsPage {}
    }

    function init() {
        TeamsScreensRig.reset();
    }

    function openPage(width) {
        verify(pageComponent.status === Component.Ready, pageComponent.errorString());
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => page.cubit !== null && page.cubit.firstLoadAnswered && !page.cubit.state.loading, 5000);
        TeamsScreensRig.renderFrame(page);
        return page;
    }

    // The rail row of that object name, brought into view.
    function railRow(page, name) {
        const list = findChild(page, "teams-rail-list");
        verify(list !== null, "the rail's list");
        for (let row = 0; row < list.count; ++row) {
            list.positionViewAtIndex(row, ListView.Contain);
            const item = list.itemAtIndex(row);
            if (item !== null && item.objectName === name)
                return item;
        }
        return null;
    }

    function openChannel(page, channelId) {
        const row = testCase.railRow(page, "channel-row-" + channelId);
        verify(row !== null, channelId + " is listed");
        mouseClick(row);
        tryCompare(TeamsScreensRig, "location", "/teams/" + channelId);
        tryVerify(() => page.hasSelection && page.cubit.state.selectedChannelId === channelId, 5000);
        TeamsScreensRig.renderFrame(page);
    }

    function test_layouts_data() {
        const rows = [];
        for (const width of [600, 639, 640, 900, 1007, 1008, 1279, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // Each layout lists the sample teams, opens a channel from the rail and shows its posts;
    // the side chat starts open from 1280 pixels, whatever the window does later.
    function test_layouts(data) {
        TeamsScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const phone = data.width < 640;
        const desktop = data.width >= 1008;
        compare(page.cubit.state.sideChatOpen, data.width >= 1280);
        compare(findChild(page, "teamsPhoneList") !== null, phone);
        compare(findChild(page, "teamsRail").visible, !phone);
        compare(findChild(page, "teams-rail-header").visible, !phone);
        compare(findChild(page, "teams-empty-canvas") !== null, desktop);
        verify(testCase.railRow(page, "team-row-t-product") !== null);
        const palette = data.dark ? "dark" : "light";
        if (data.width === 600 || data.width === 900 || data.width === 1280)
            TeamsScreensRig.saveScreenshot(page, "teams-" + data.width + "-" + palette + "-list");

        testCase.openChannel(page, "tc-product-general");
        compare(findChild(page, "phone-channel") !== null, phone);
        compare(findChild(page, "channel-canvas") !== null, !phone);
        if (!phone)
            compare(findChild(page, "teamsRail").visible, desktop);
        const posts = findChild(page, "channel-posts-list");
        verify(posts !== null);
        tryVerify(() => posts.count === 5, 5000);
        const panel = findChild(page, "side-chat-panel");
        compare(panel !== null && panel.visible, !phone && data.width >= 1280);
        // The back control only on medium windows.
        const back = findChild(page, "channel-header-back");
        if (!phone)
            compare(back.visible, !desktop);
        TeamsScreensRig.renderFrame(page);
        if (data.width === 600 || data.width === 900 || data.width === 1280)
            TeamsScreensRig.saveScreenshot(page, "teams-" + data.width + "-" + palette + "-channel");

        // Resizing does not change the side chat's state.
        page.width = data.width >= 1280 ? 1279 : 1280;
        compare(page.cubit.state.sideChatOpen, data.width >= 1280);
    }

    // The team of "/teams?team=" opens once the first load has answered: its first visible
    // channel is selected and the team expanded. An unknown team selects nothing.
    // The sample world as a member first meets it: "Unread only" keeps the channels Ada has not
    // read and drops the others, while her pinned channel stays.
    function test_unreadFilter() {
        const page = testCase.openPage(1280);
        const channelRows = () => {
            const list = findChild(page, "teams-rail-list");
            const names = [];
            for (let row = 0; row < list.count; ++row) {
                list.positionViewAtIndex(row, ListView.Contain);
                const item = list.itemAtIndex(row);
                if (item !== null && item.objectName.startsWith("channel-row-"))
                    names.push(item.objectName.slice("channel-row-".length));
            }
            return names.sort();
        };
        compare(channelRows().length, 7);
        page.cubit.setUnreadOnly(true);
        const unread = ["tc-design-critique", "tc-design-inspiration", "tc-product-news"];
        tryVerify(() => JSON.stringify(channelRows()) === JSON.stringify(unread), 5000);
        verify(testCase.railRow(page, "pinned-channel-tc-product-general") !== null);
    }

    function test_teamQuery_data() {
        return [
            {tag: "known", team: "t-design", expected: "first"},
            {tag: "unknown", team: "t-nowhere", expected: ""},
        ];
    }

    function test_teamQuery(data) {
        TeamsScreensRig.go("/teams?team=" + data.team);
        const page = testCase.openPage(1280);
        if (data.expected !== "") {
            tryVerify(() => page.cubit.state.selectedChannelId !== "", 5000);
            // The team's first channel in the rail, selected there.
            const list = findChild(page, "teams-rail-list");
            const teamRow = testCase.railRow(page, "team-row-" + data.team);
            verify(teamRow !== null && teamRow.expanded);
            const first = list.itemAtIndex(teamRow.index + 1);
            compare(first.objectName, "channel-row-" + page.cubit.state.selectedChannelId);
            verify(first.selected);
        } else {
            verify(TeamsScreensRig.nothingInFlight());
            compare(page.cubit.state.selectedChannelId, "");
            verify(findChild(page, "teams-empty-canvas") !== null);
        }
    }

    // Up and Down move through the rows, Enter acts on the current one: a section folds, a
    // channel opens.
    function test_railKeyboard() {
        const page = testCase.openPage(1280);
        const list = findChild(page, "teams-rail-list");
        list.forceActiveFocus();
        tryCompare(list, "currentIndex", 0);
        verify(list.currentItem.current);
        keyClick(Qt.Key_Down);
        compare(list.currentItem.objectName, "pinned-channel-tc-product-general");
        keyClick(Qt.Key_Return);
        tryCompare(TeamsScreensRig, "location", "/teams/tc-product-general");
        tryVerify(() => list.currentItem.selected);
        keyClick(Qt.Key_Up);
        compare(list.currentItem.objectName, "teams-section-pinned");
        keyClick(Qt.Key_Enter);
        tryVerify(() => page.cubit.state.hasSelection && testCase.railRow(page, "pinned-channel-tc-product-general") === null);
        // The selection stays while its rows are folded away.
        compare(page.cubit.state.selectedChannelId, "tc-product-general");
    }

    // The keyboard's cursor shows on a section's header too, so the member sees what Enter folds.
    function test_railCursorOnSections_data() {
        return [
            {tag: "pinned", row: "teams-section-pinned", dark: false},
            {tag: "your teams", row: "teams-section-your-teams", dark: true}
        ];
    }

    function test_railCursorOnSections(data) {
        TeamsScreensRig.setDark(data.dark);
        const page = testCase.openPage(1280);
        const list = findChild(page, "teams-rail-list");
        list.forceActiveFocus();
        tryCompare(list, "currentIndex", 0);
        while (list.currentItem.objectName !== data.row && list.currentIndex < list.count - 1)
            keyClick(Qt.Key_Down);
        compare(list.currentItem.objectName, data.row);
        const ring = findChild(list.currentItem, "sectionCursor");
        verify(ring !== null && ring.visible && ring.width > 0 && ring.height > 0);
        TeamsScreensRig.renderFrame(page);
        TeamsScreensRig.saveWindowScreenshot(page, "teams-rail-cursor-" + data.row + (data.dark ? "-dark" : "-light"));
        // Without the keyboard in the list, no cursor.
        list.focus = false;
        tryVerify(() => !findChild(list.itemAtIndex(list.currentIndex), "sectionCursor").visible);
    }

    // The desktop header's tabs, the private badge, the tab index the phone left behind, and
    // the controls that open later screens, there but not usable.
    function test_header() {
        const page = testCase.openPage(1280);
        testCase.openChannel(page, "tc-product-leads");
        verify(findChild(page, "channel-header-confidential").visible);
        compare(findChild(page, "channel-header-add-tab").visible, false);
        for (const name of ["channel-header-more", "teams-rail-filter", "teams-rail-join", "teams-rail-more",
                "team-menu-t-product"]) {
            const control = findChild(page, name);
            verify(control !== null, name);
            verify(control.enabled, name + " opens its menu or dialog");
            compare(control.tooltip !== "", true, name + " has its tooltip");
        }
        const toggle = findChild(page, "channel-header-side-chat");
        compare(toggle.tooltip, "Close");
        mouseClick(toggle);
        compare(page.cubit.state.sideChatOpen, false);
        compare(toggle.tooltip, "Open chat");

        page.cubit.selectTab(1);
        tryVerify(() => findChild(page, "channel-tab-empty") !== null);
        compare(findChild(page, "channel-tab-empty").title, "Files");
        // Index 3, the phone's Chat, shows and highlights Posts on the desktop.
        page.cubit.selectTab(3);
        tryVerify(() => findChild(page, "channel-posts") !== null);
        verify(findChild(findChild(page, "channel-header"), "tab-0").selected);
        compare(page.cubit.state.selectedTabIndex, 3);
        compare(findChild(findChild(page, "channel-header"), "tab-3"), null);

        TeamsScreensRig.setFrench(true);
        compare(findChild(findChild(page, "channel-header"), "tab-0").label, "Publications");
        verify(findChild(page, "channel-header-confidential").label === "Confidentiel");
        compare(testCase.railRow(page, "teams-section-your-teams").shownTitle, "Vos équipes");
        compare(testCase.railRow(page, "see-all-channels-t-product").shownTitle, "Voir tous les canaux");
        compare(findChild(page, "channel-header-side-chat").tooltip, "Ouvrir la conversation");
    }

    // On the phone the Chat tab holds the side chat, without header or close control.
    function test_phoneChatTab() {
        const page = testCase.openPage(600);
        testCase.openChannel(page, "tc-product-general");
        const tabs = findChild(page, "phone-channel-tabs");
        const chatTab = findChild(tabs, "tab-3");
        compare(chatTab.label, "Chat");
        mouseClick(chatTab);
        tryVerify(() => findChild(page, "side-chat-panel") !== null);
        const panel = findChild(page, "side-chat-panel");
        compare(findChild(panel, "side-chat-header").visible, false);
        compare(page.cubit.state.selectedTabIndex, 3);
        tryVerify(() => findChild(panel, "side-chat-thread").count === 5, 5000);
        TeamsScreensRig.renderFrame(page);
        TeamsScreensRig.saveScreenshot(page, "teams-600-light-chat-tab");
    }

    // The desktop meeting button asks for no video; the phone's "Video call" does. The call
    // options offer the chat's entries.
    function test_meetings() {
        let page = testCase.openPage(1280);
        testCase.openChannel(page, "tc-product-general");
        mouseClick(findChild(findChild(page, "channel-header-video"), "splitMain"));
        tryCompare(TeamsScreensRig, "location", "/meeting/tc-product-general/prejoin");
        // Back on the channel (the page follows the route that left it).
        TeamsScreensRig.go("/teams/tc-product-general");
        tryVerify(() => page.hasSelection && findChild(page, "channel-header-video") !== null, 5000);
        const video = findChild(page, "channel-header-video");
        mouseClick(video.menuPart);
        const menu = findChild(page.Window.contentItem, "call-options-menu");
        tryVerify(() => menu !== null && menu.opened);
        mouseClick(findChild(menu, "call-options-video"));
        tryCompare(TeamsScreensRig, "location", "/meeting/tc-product-general/prejoin?video=1");
        page.destroy();

        TeamsScreensRig.go("/teams/tc-product-general");
        page = testCase.openPage(600);
        tryVerify(() => findChild(page, "phone-channel") !== null);
        mouseClick(findChild(page, "channel-mobile-video"));
        tryCompare(TeamsScreensRig, "location", "/meeting/tc-product-general/prejoin?video=1");
    }

    // A failed load shows the banner above the area; Retry loads again and it goes.
    function test_failureBanner() {
        TeamsScreensRig.refuseNext("GET", "/api/v1/me/vesk/teams", 500);
        const page = testCase.openPage(1280);
        const banner = findChild(page, "teams-failure-banner");
        tryVerify(() => banner.visible);
        TeamsScreensRig.saveScreenshot(page, "teams-1280-light-failure");
        mouseClick(findChild(banner, "failureAction"));
        tryVerify(() => !banner.visible, 5000);
        tryVerify(() => testCase.railRow(page, "team-row-t-product") !== null, 5000);
    }

    // Without a container the page works on local data: nothing to wait for, an empty rail,
    // and the header offers to add a tab.
    function test_demoMode() {
        TeamsScreensRig.withoutContainer();
        const page = testCase.openPage(1280);
        compare(page.cubit.isRemote, false);
        compare(findChild(page, "teams-loading").visible, false);
        verify(testCase.railRow(page, "teams-section-your-teams") !== null);
        TeamsScreensRig.createLocalTeam(page.cubit, "Local team");
        const row = testCase.railRow(page, "channel-row-team-1-general");
        verify(row !== null);
        mouseClick(row);
        // No router without a container: the page follows its holder's selection as asked.
        page.cubit.selectChannel("team-1-general");
        tryVerify(() => findChild(page, "channel-header-add-tab") !== null);
        const addTab = findChild(page, "channel-header-add-tab");
        verify(addTab.visible);
        mouseClick(addTab);
        const module = findChild(page.Window.contentItem, "add-tab-module");
        tryVerify(() => module !== null && module.opened);
        module.close();
        tryVerify(() => !module.visible);
    }
}
