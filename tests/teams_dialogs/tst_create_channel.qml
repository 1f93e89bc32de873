import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// The create-channel dialog over Ada's teams: when Create is enabled, the team chosen in
// advance, the share row that only a shared channel has, what the service is sent, the layout
// cards by width, and Cancel.
TestCase {
    id: testCase

    name: "CreateChannel"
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

    Component {
        id: choiceComponent

        LayoutChoice {}
    }

    function init() {
        TeamsDialogsRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function open(teamId) {
        const host = createTemporaryObject(hostComponent, testCase);
        tryVerify(() => host.cubit.teams.rowCount() > 0, 10000);
        const dialogs = findChild(host, "dialogs");
        dialogs.openCreateChannel(teamId);
        tryVerify(() => findChild(dialogs, "create-channel-route").opened);
        const dialog = findChild(dialogs, "create-channel").route.contentItem.item;
        const host2 = findChild(dialogs, "create-channel");
        return {host: host, dialogs: dialogs, dialog: dialog, form: host2.form};
    }

    function create(opened) {
        return findChild(opened.dialog, "create-channel-create");
    }

    function type(opened, key, text) {
        const field = findChild(opened.dialog, key);
        mouseClick(field);
        tryVerify(() => field.editing);
        for (const ch of text)
            keyClick(ch === " " ? Qt.Key_Space : ch);
    }

    // Create needs a team and a name that is not blank; Enter does nothing until then.
    function test_enablement_data() {
        return [
            {tag: "nothing", team: "", pick: "", name: "", enabled: false},
            {tag: "name without team", team: "", pick: "", name: "News", enabled: false},
            {tag: "team without name", team: "t-product", pick: "", name: "", enabled: false},
            {tag: "blank name", team: "t-product", pick: "", name: "   ", enabled: false},
            {tag: "team picked", team: "", pick: "t-design", name: "News", enabled: true},
            {tag: "team in advance", team: "t-product", pick: "", name: "News", enabled: true},
            {tag: "unknown team in advance", team: "t-gone", pick: "", name: "News", enabled: false}
        ];
    }

    function test_enablement(data) {
        const opened = open(data.team);
        compare(opened.form.teamId, data.team === "t-product" ? "t-product" : "");
        if (data.pick !== "") {
            mouseClick(findChild(opened.dialog, "create-channel-team"));
            tryVerify(() => findChild(opened.dialogs, "create-channel-team-menu") !== null
                      && findChild(opened.dialogs, "create-channel-team-menu").opened);
            mouseClick(findChild(testCase.T.Overlay.overlay, "create-channel-team-" + data.pick));
            compare(opened.form.teamId, data.pick);
        }
        type(opened, "create-channel-name", data.name);
        compare(create(opened).enabled, data.enabled);
        if (!data.enabled) {
            keyClick(Qt.Key_Return);
            verify(findChild(opened.dialogs, "create-channel-route").visible);
        }
    }

    // The type starts shared with the share row unticked; another type hides it and clears the
    // tick; shared again shows it unticked.
    function test_share_row() {
        const opened = open("t-product");
        compare(findChild(opened.dialog, "create-channel-type-label").text,
            "Shared: People or teams inside or outside your organization have access");
        const share = findChild(opened.dialog, "create-channel-share");
        verify(share.visible);
        verify(!share.value);
        mouseClick(share);
        verify(opened.form.share);
        for (const [key, shown] of [["standard", false], ["shared", true]]) {
            mouseClick(findChild(opened.dialog, "create-channel-type"));
            tryVerify(() => findChild(opened.dialogs, "create-channel-type-menu") !== null
                      && findChild(opened.dialogs, "create-channel-type-menu").opened);
            mouseClick(findChild(testCase.T.Overlay.overlay, "create-channel-type-" + key));
            tryVerify(() => !findChild(opened.dialogs, "create-channel-type-menu").visible);
            compare(findChild(opened.dialog, "create-channel-share").visible, shown);
            verify(!opened.form.share);
        }
    }

    // Each entry of the type menu shows its whole description, on as many lines as it needs,
    // in both languages and at both widths.
    function test_type_menu_shows_whole_labels_data() {
        return [
            {tag: "600 light english", width: 600, dark: false, french: false},
            {tag: "600 dark french", width: 600, dark: true, french: true},
            {tag: "1280 light french", width: 1280, dark: false, french: true},
            {tag: "1280 dark english", width: 1280, dark: true, french: false}
        ];
    }

    function test_type_menu_shows_whole_labels(data) {
        TeamsDialogsRig.setDark(data.dark);
        TeamsDialogsRig.setFrench(data.french);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = open("t-product");
        mouseClick(findChild(opened.dialog, "create-channel-type"));
        tryVerify(() => findChild(opened.dialogs, "create-channel-type-menu") !== null
                  && findChild(opened.dialogs, "create-channel-type-menu").opened);
        const menu = findChild(opened.dialogs, "create-channel-type-menu");
        waitForItemPolished(menu.contentItem);
        for (const [key, value] of [["standard", 0], ["private", 1], ["shared", 2]]) {
            const entry = findChild(testCase.T.Overlay.overlay, "create-channel-type-" + key);
            const label = findChild(entry, "menuItemLabel");
            compare(label.text, opened.dialogs.actions.channelPrivacyLabel(data.french, value));
            // Nothing cut: the label fits on one line or goes on to more.
            tryVerify(() => !label.truncated && (label.lineCount > 1 || label.implicitWidth <= label.width), 2000, key);
            // The row grows with its lines, so the next entry starts below the whole text.
            verify(entry.height >= label.height + entry.topPadding + entry.bottomPadding, key);
        }
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog,
            "create-channel-types-" + data.width + (data.dark ? "-dark" : "-light") + (data.french ? "-fr" : "-en"));
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible);
    }

    // The request carries the trimmed name and description, the type and the layout; the new
    // channel joins its team. Pictures at both widths, light and dark.
    function test_request_data() {
        return [
            {tag: "600 light", width: 600, dark: false, layout: "posts", wire: "POSTS"},
            {tag: "600 dark", width: 600, dark: true, layout: "threads", wire: "THREADS"},
            {tag: "1280 light", width: 1280, dark: false, layout: "threads", wire: "THREADS"},
            {tag: "1280 dark", width: 1280, dark: true, layout: "posts", wire: "POSTS"}
        ];
    }

    function test_request(data) {
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = open("t-product");
        type(opened, "create-channel-name", "  Launch  ");
        type(opened, "create-channel-description", " Plans ");
        mouseClick(findChild(opened.dialog, "create-channel-layout-" + data.layout));
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "create-channel-" + data.width + (data.dark ? "-dark" : "-light"));
        mouseClick(create(opened));
        tryVerify(() => TeamsDialogsRig.requestsTo("POST", "/api/v1/channels") === 1, 10000);
        compare(TeamsDialogsRig.lastBody("POST", "/api/v1/channels"),
            {type: "PUBLIC", name: "Launch", teamId: "t-product", topic: "Plans", conversationLayout: data.wire});
    }

    // Cancel and the close button create nothing.
    function test_cancel_data() {
        return [{tag: "cancel", key: "create-channel-cancel"}, {tag: "close", key: "dialogClose"}];
    }

    function test_cancel(data) {
        const opened = open("t-product");
        type(opened, "create-channel-name", "Nope");
        mouseClick(findChild(opened.dialog, data.key));
        tryVerify(() => !findChild(opened.dialogs, "create-channel-route").visible);
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("POST", "/api/v1/channels"), 0);
    }

    // Below 420 pixels the cards are stacked; from 420 they stand side by side, 200 wide.
    function test_layout_cards_data() {
        return [{tag: "419", width: 419, stacked: true}, {tag: "420", width: 420, stacked: false}];
    }

    function test_layout_cards(data) {
        const choice = createTemporaryObject(choiceComponent, testCase, {width: data.width});
        waitForItemPolished(choice);
        const threads = findChild(choice, "create-channel-layout-threads");
        const posts = findChild(choice, "create-channel-layout-posts");
        tryVerify(() => threads.width > 0 && posts.width > 0);
        if (data.stacked) {
            compare(threads.x, posts.x);
            verify(posts.y >= threads.y + threads.height + 12);
            compare(threads.width, data.width);
        } else {
            compare(threads.y, posts.y);
            compare(threads.width, 200);
            compare(posts.x, 212);
        }
    }
}
