import QtQuick
import QtTest
import Vesk.App
import Vesk.ChatScreensTest
import Vesk.Core
import Vesk.Design
import Vesk.L10n

// The presence menu in the window as the member meets it (the header's avatar from 640 pixels;
// the More list's profile row asks the shell the same way): who is signed in and their status
// message, the six presences with the current one checked, the keyboard, do-not-disturb, and
// "Set status message".
TestCase {
    id: testCase

    name: "PresenceMenu"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property var labels: ({
        en: ["Available", "Busy", "Away", "Do not disturb", "Offline", "Out of office"],
        fr: ["Disponible", "Occupé", "Absent", "Ne pas déranger", "Hors ligne", "Absent du bureau"]
    })

    Component {
        id: windowComponent

        Item {
            property alias content: content
            property alias anchor: anchor

            anchors.fill: parent

            MainContent {
                id: content

                anchors.fill: parent
            }

            // Where the phone layout's menu is anchored in these tests (the phone has no header).
            Item {
                id: anchor

                x: parent.width - 48
                y: 40
                width: 32
                height: 32
            }
        }
    }

    function init() {
        ChatScreensRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function cleanup() {
        AppScope.sessionCubit.clearStatusMessage();
        tryVerify(() => ChatScreensRig.nothingInFlight());
    }

    function openWindow(width) {
        testCase.Window.window.width = width;
        testCase.width = width;
        tryCompare(testCase.Window, "width", width);
        const scene = createTemporaryObject(windowComponent, testCase);
        tryVerify(() => findChild(scene, "ChatPage") !== null, 5000);
        return scene;
    }

    function openMenu(scene) {
        const avatar = findChild(scene, "title-bar-avatar");
        if (avatar !== null && avatar.visible)
            mouseClick(avatar);
        else
            ShellRequests.openPresenceMenu(scene.anchor);
        const menu = findChild(scene, "presenceMenuHost");
        verify(menu !== null);
        tryVerify(() => menu.opened);
        ChatScreensRig.renderFrame(scene);
        return menu;
    }

    // Entries made by a repeater are found among the visual children only.
    function visualChild(item, name) {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = testCase.visualChild(item.children[i], name);
            if (found !== null)
                return found;
        }
        return null;
    }

    function entry(menu, status) {
        return testCase.visualChild(menu.contentItem.parent, "presenceEntry-" + status);
    }

    function test_menu_data() {
        const data = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                data.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark, french: false});
        }
        data.push({tag: "1280 light French", width: 1280, dark: false, french: true});
        return data;
    }

    // The header, the six entries with the current one checked and its colour glyph, and the
    // status message entry; right-aligned to its anchor, at least 220 wide.
    function test_menu(data) {
        ChatScreensRig.setDark(data.dark);
        ChatScreensRig.setFrench(data.french);
        const scene = testCase.openWindow(data.width);
        AppScope.sessionCubit.setStatusMessage("Workshop until 3 pm, answers will be slow", StatusExpiry.Today);
        tryVerify(() => !AppScope.sessionCubit.state.statusSaving);
        const menu = testCase.openMenu(scene);
        const state = AppScope.sessionCubit.state;
        const header = findChild(menu, "presenceMenuHeader");
        verify(header !== null);
        compare(findChild(header, "presenceMenuStatusMessage").text, "Workshop until 3 pm, answers will be slow");
        verify(findChild(header, "presenceMenuStatusMessage").visible);
        compare(findChild(header, "presenceMenuName").text, PersonDisplay.displayNameOrUnknown(L10n.current, state.name));
        verify(state.name !== "", "the directory named Ada");
        compare(menu.shownPresence, state.presence);
        const labels = testCase.labels[data.french ? "fr" : "en"];
        for (let status = 0; status < 6; ++status) {
            const item = testCase.entry(menu, status);
            compare(item.label, labels[status]);
            compare(item.semanticLabel, labels[status]);
            compare(item.accessibleRole, Accessible.MenuItem);
            compare(item.checked, status === state.presence);
            const glyph = findChild(item, "presenceGlyph");
            compare(glyph.color, Presence.color(FluentTheme.colors, status));
            compare(glyph.size, 12);
        }
        const statusEntry = findChild(menu, "setStatusMessageEntry");
        compare(statusEntry.label, data.french ? "Définir un message de statut" : "Set status message");
        verify(statusEntry.icon !== 0);
        verify(menu.width >= 220);
        const anchor = data.width >= 640 ? findChild(scene, "title-bar-avatar") : scene.anchor;
        const anchorRight = anchor.mapToItem(null, anchor.width, 0).x;
        verify(Math.abs(menu.x + menu.width - anchorRight) <= 8, "aligned to the anchor's right edge");
        ChatScreensRig.saveWindowScreenshot(scene,
            "presence-menu-" + data.width + "-" + (data.dark ? "dark" : "light") + (data.french ? "-fr" : ""));
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, state.presence);
    }

    // Up and Down walk the entries, Enter picks one, Escape closes without a choice.
    function test_keyboard() {
        const scene = testCase.openWindow(1280);
        AppScope.sessionCubit.setPresence(Records.Available);
        let menu = testCase.openMenu(scene);
        keyClick(Qt.Key_Down);
        compare(testCase.Window.activeFocusItem, testCase.entry(menu, 0));
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(testCase.Window.activeFocusItem, testCase.entry(menu, 2));
        keyClick(Qt.Key_Up);
        compare(testCase.Window.activeFocusItem, testCase.entry(menu, 1));
        keyClick(Qt.Key_Return);
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, Records.Busy);

        menu = testCase.openMenu(scene);
        compare(testCase.entry(menu, Records.Busy).checked, true);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, Records.Busy);
    }

    // The current status again changes nothing; do-not-disturb keeps a running do-not-disturb
    // period, and any other status lifts it.
    function test_do_not_disturb() {
        const scene = testCase.openWindow(1280);
        AppScope.sessionCubit.setPresence(Records.Available);
        let menu = testCase.openMenu(scene);
        mouseClick(testCase.entry(menu, Records.Available));
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, Records.Available);
        compare(testCase.entry(testCase.openMenu(scene), Records.Available).checked, true);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible);

        ChatScreensRig.answerNext("PATCH", "/api/v1/me/vesk/dnd", {}, 0);
        AppScope.startDnd(1);
        tryVerify(() => ChatScreensRig.requestsTo("PATCH", "/me/vesk/dnd") === 1 && ChatScreensRig.nothingInFlight());
        verify(AppScope.dnd.actif);

        menu = testCase.openMenu(scene);
        mouseClick(testCase.entry(menu, Records.DoNotDisturb));
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, Records.DoNotDisturb);
        verify(AppScope.dnd.actif);

        ChatScreensRig.answerNext("DELETE", "/api/v1/me/vesk/dnd", {}, 0);
        menu = testCase.openMenu(scene);
        mouseClick(testCase.entry(menu, Records.Available));
        tryVerify(() => !menu.visible);
        compare(AppScope.sessionCubit.state.presence, Records.Available);
        verify(!AppScope.dnd.actif);
        tryVerify(() => ChatScreensRig.requestsTo("DELETE", "/me/vesk/dnd") === 1 && ChatScreensRig.nothingInFlight());
        verify(!AppScope.dnd.actif);
    }

    // A blank status message shows the name alone; "Set status message" opens its dialog once the
    // menu has gone.
    function test_status_message_entry() {
        const scene = testCase.openWindow(900);
        const menu = testCase.openMenu(scene);
        verify(!findChild(menu, "presenceMenuStatusMessage").visible);
        mouseClick(findChild(menu, "setStatusMessageEntry"));
        tryVerify(() => !menu.visible);
        const dialog = findChild(scene, "profileSheetHost").statusMessageDialog;
        tryVerify(() => dialog.opened);
        mouseClick(findChild(testCase.Window.contentItem, "cancelStatusMessage"));
        tryVerify(() => !dialog.visible);
    }
}
