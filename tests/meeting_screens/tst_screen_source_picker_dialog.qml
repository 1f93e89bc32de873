import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// "Choose what to share" over a scripted desktop: its sections, pictures and icons, the source
// a press returns, cancelling, failure and refresh, by mouse and keyboard, in both palettes.
TestCase {
    id: testCase

    readonly property var desktop: [
        {id: "screen:0", name: "Built-in display", isScreen: true, colour: "steelblue"},
        {id: "window:17", name: "Notes", isScreen: false},
        {id: "window:9", name: "Terminal", isScreen: false, colour: "seagreen"},
    ]
    property var result: "none"

    name: "ScreenSourcePicker"
    when: windowShown
    visible: true
    width: 1000
    height: 800

    Component {
        id: pickerComponent

        ScreenSourcePickerDialog {}
    }

    function init() {
        testCase.Window.window.width = 1000;
        testCase.width = 1000;
        MeetingScreensRig.reset();
        MeetingScreensRig.scriptScreenSources(testCase.desktop, false);
        testCase.result = "none";
    }

    function openPicker() {
        const route = createTemporaryObject(pickerComponent, testCase);
        route.finished.connect(value => testCase.result = value);
        route.open();
        tryVerify(() => route.opened);
        // Settled where it shows, so that a click lands on what it aims at.
        tryVerify(() => route.opacity === 1 && route.scale === 1);
        return route;
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function tile(route, id) {
        tryVerify(() => findChild(route.contentItem, "screen-source-" + id) !== null, 5000, id);
        return findChild(route.contentItem, "screen-source-" + id);
    }

    function test_sections() {
        const route = testCase.openPicker();
        const screen = testCase.tile(route, "screen:0");
        const notes = testCase.tile(route, "window:17");
        testCase.tile(route, "window:9");
        compare(testCase.named(route.contentItem, "dialogTitle").text, "Choose what to share");
        verify(testCase.named(route.contentItem, "screen-source-screens").visible);
        verify(testCase.named(route.contentItem, "screen-source-windows").visible);
        compare(screen.width, 200);
        // A screen reads as the member's word for it and its place, not as the display names it.
        compare(screen.semanticLabel, "Screen 1");
        verify(!testCase.named(screen, "screen-source-icon").visible);
        // Without a picture, the window's icon until a newer picture of it arrives.
        const icon = testCase.named(notes, "screen-source-icon");
        verify(icon.visible);
        MeetingScreensRig.changePicture("window:17", "orange");
        tryVerify(() => !icon.visible);
        verify(!testCase.named(route.contentItem, "screen-source-loading").visible);
        verify(!testCase.named(route.contentItem, "screen-source-failure").visible);
    }

    function test_onlyScreens() {
        MeetingScreensRig.scriptScreenSources([testCase.desktop[0]], false);
        const route = testCase.openPicker();
        testCase.tile(route, "screen:0");
        verify(testCase.named(route.contentItem, "screen-source-screens").visible);
        verify(!testCase.named(route.contentItem, "screen-source-windows").visible);
    }

    function test_pickReturnsTheSource() {
        const route = testCase.openPicker();
        const terminal = testCase.tile(route, "window:9");
        MeetingScreensRig.renderFrame(terminal);
        mouseClick(terminal);
        tryVerify(() => !route.visible);
        compare(testCase.result.id, "window:9");
        compare(testCase.result.name, "Terminal");
        compare(testCase.result.isScreen, false);
    }

    function test_keyboardPicks() {
        const route = testCase.openPicker();
        const screen = testCase.tile(route, "screen:0");
        screen.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Tab);
        verify(testCase.tile(route, "window:17").activeFocus);
        keyClick(Qt.Key_Space);
        tryVerify(() => !route.visible);
        compare(testCase.result.id, "window:17");
    }

    function test_cancelled_data() {
        return [
            {tag: "Cancel", how: "cancel"},
            {tag: "frame close", how: "close"},
            {tag: "Escape", how: "escape"},
        ];
    }

    function test_cancelled(data) {
        const route = testCase.openPicker();
        testCase.tile(route, "screen:0");
        if (data.how === "cancel")
            mouseClick(testCase.named(route.contentItem, "screen-source-cancel"));
        else if (data.how === "close")
            mouseClick(testCase.named(route.contentItem, "dialogClose"));
        else
            keyClick(Qt.Key_Escape);
        tryVerify(() => !route.visible);
        compare(testCase.result, undefined);
    }

    function test_failureThenRefresh_data() {
        return [
            {tag: "English", french: false, failure: "Couldn't list screens and windows.", refresh: "Refresh"},
            {tag: "French", french: true, failure: "Impossible d'obtenir la liste des écrans et des fenêtres.",
             refresh: "Actualiser"},
        ];
    }

    function test_failureThenRefresh(data) {
        MeetingScreensRig.setFrench(data.french);
        MeetingScreensRig.scriptScreenSources(testCase.desktop, true);
        const route = testCase.openPicker();
        const failure = testCase.named(route.contentItem, "screen-source-failure");
        tryVerify(() => failure.visible);
        compare(failure.text, data.failure);
        verify(!testCase.named(route.contentItem, "screen-source-screens").visible);
        const refresh = testCase.named(route.contentItem, "screen-source-refresh");
        compare(refresh.tooltip, data.refresh);
        MeetingScreensRig.scriptScreenSources(testCase.desktop, false);
        refresh.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        testCase.tile(route, "window:9");
        verify(!failure.visible);
    }

    function test_empty() {
        MeetingScreensRig.scriptScreenSources([], false);
        const route = testCase.openPicker();
        const empty = testCase.named(route.contentItem, "screen-source-empty");
        tryVerify(() => empty.visible);
        compare(empty.text, "No screen or window to share.");
        MeetingScreensRig.setFrench(true);
        compare(empty.text, "Aucun écran ni aucune fenêtre à partager.");
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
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
        const route = testCase.openPicker();
        testCase.tile(route, "window:9");
        tryVerify(() => route.opacity === 1);
        const card = testCase.named(route.contentItem, "meeting-screen-source-picker-card");
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "screen-source-picker-" + data.tag) !== "");
    }
}
