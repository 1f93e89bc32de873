import QtQuick
import QtTest
import Vesk.Design
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The device settings dialogs: the live meeting's real devices (the device in use shown, an
// unlabelled one numbered, a machine without a kind told so) and the kinds of a demonstration,
// in both languages and palettes, by mouse and keyboard.
TestCase {
    id: testCase

    readonly property var microphones: [{deviceId: "mic-a", label: "Desk microphone"}, {deviceId: "mic-b", label: " "}]
    readonly property var speakers: [{deviceId: "out-a", label: "Speakers"},
                                     {deviceId: "out-b", label: "Headphones", isDefault: true}]
    property var reported: []

    name: "DeviceSettings"
    when: windowShown
    visible: true
    width: 900
    height: 800

    Component {
        id: realComponent

        RealDeviceSettingsDialog {}
    }

    Component {
        id: demoComponent

        DeviceSettingsDialog {}
    }

    Component {
        id: ownerComponent

        Item {}
    }

    function init() {
        testCase.Window.window.width = 900;
        testCase.width = 900;
        MeetingScreensRig.reset();
        testCase.reported = [];
    }

    function openReal(cameras, refusing) {
        const owner = createTemporaryObject(ownerComponent, testCase);
        const holder = MeetingScreensRig.createDeviceHolder(owner, testCase.microphones, testCase.speakers, cameras,
                                                            refusing === true);
        const route = createTemporaryObject(realComponent, testCase, {cubit: holder});
        route.open();
        tryVerify(() => route.opened);
        tryVerify(() => findChild(route.contentItem, "meeting-device-settings-loading") !== null
                  && !findChild(route.contentItem, "meeting-device-settings-loading").visible);
        return route;
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function menuEntry(item, label) {
        if (item.label === label && item.pressAction !== undefined)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = testCase.menuEntry(item.children[i], label);
            if (found !== null)
                return found;
        }
        return null;
    }

    // Chooses the entry labelled `label` of the drop-down with the mouse.
    function choose(dropdown, label) {
        mouseClick(testCase.named(dropdown, "dropdownField"));
        const menu = testCase.named(dropdown, "dropdownMenu");
        tryVerify(() => menu.opened);
        const entry = testCase.menuEntry(menu.contentItem, label);
        verify(entry !== null, label);
        mouseClick(entry);
        tryVerify(() => !menu.visible);
    }

    function shown(choice) {
        return testCase.named(testCase.named(choice, "deviceChoiceList"), "dropdownText").text;
    }

    // Two microphones, the second unlabelled: it reads "Device 2"; once chosen it stays shown.
    // The speaker shown is the one in use (the system's default), not the first listed.
    function test_realDevices() {
        const route = testCase.openReal([{deviceId: "cam-a", label: "Webcam"}]);
        const mic = testCase.named(route.contentItem, "meeting-device-mic");
        const speaker = testCase.named(route.contentItem, "meeting-device-speaker");
        compare(testCase.shown(mic), "Desk microphone");
        compare(testCase.shown(speaker), "Headphones");
        compare(testCase.shown(testCase.named(route.contentItem, "meeting-device-camera")), "Webcam");
        const list = testCase.named(mic, "deviceChoiceList");
        compare(list.items, ["mic-a", "mic-b"]);
        compare(list.label, "Mic");
        testCase.choose(list, "Device 2");
        tryCompare(list, "value", "mic-b");
        compare(testCase.shown(mic), "Device 2");
        testCase.choose(testCase.named(speaker, "deviceChoiceList"), "Speakers");
        tryCompare(testCase.named(speaker, "deviceChoiceList"), "value", "out-a");
        MeetingScreensRig.setFrench(true);
        compare(testCase.shown(mic), "Périphérique 2");
        compare(list.label, "Micro");
        compare(testCase.named(route.contentItem, "dialogTitle").text, "Paramètres du périphérique");
    }

    // A choice the media refuses keeps the device shown.
    function test_refusedChoiceKeepsTheDevice() {
        const route = testCase.openReal([], true);
        const mic = testCase.named(route.contentItem, "meeting-device-mic");
        testCase.choose(testCase.named(mic, "deviceChoiceList"), "Device 2");
        // The speaker's choice, which always succeeds, comes after the refused one.
        const speakerList = testCase.named(testCase.named(route.contentItem, "meeting-device-speaker"),
                                           "deviceChoiceList");
        testCase.choose(speakerList, "Speakers");
        tryCompare(speakerList, "value", "out-a");
        compare(testCase.shown(mic), "Desk microphone");
    }

    // No camera on the machine: the row says so, in either language; the other rows work.
    function test_noCamera_data() {
        return [
            {tag: "English", french: false, text: "No “Camera” device detected."},
            {tag: "French", french: true, text: "Aucun appareil « Caméra » détecté."},
        ];
    }

    function test_noCamera(data) {
        MeetingScreensRig.setFrench(data.french);
        const route = testCase.openReal([]);
        const camera = testCase.named(route.contentItem, "meeting-device-camera");
        const none = testCase.named(camera, "deviceChoiceNone");
        verify(none.visible);
        compare(none.text, data.text);
        verify(!testCase.named(camera, "deviceChoiceList").visible);
        verify(testCase.named(testCase.named(route.contentItem, "meeting-device-mic"), "deviceChoiceList").visible);
    }

    // The switch remembers noise suppression; Tab reaches Close, Enter closes, Escape closes.
    function test_noiseSuppressionAndKeyboard() {
        const route = testCase.openReal([]);
        const noise = testCase.named(route.contentItem, "meeting-device-noise");
        compare(noise.value, MeetingScreens.noiseSuppression());
        const before = noise.value;
        noise.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        compare(noise.value, !before);
        compare(MeetingScreens.noiseSuppression(), !before);
        keyClick(Qt.Key_Tab);
        const close = testCase.named(route.contentItem, "meeting-device-settings-close");
        verify(close.activeFocus);
        keyClick(Qt.Key_Return);
        tryVerify(() => !route.visible);
        MeetingScreens.setNoiseSuppression(null, before);
        route.open();
        tryVerify(() => route.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !route.visible);
    }

    // The demonstration's kinds: a choice shows at once and is reported once, also the one shown.
    function test_demoKinds() {
        const route = createTemporaryObject(demoComponent, testCase, {
            speaker: 2,
            microphone: 1,
            camera: 0,
            cameraDeviceAction: device => testCase.reported.push("camera " + device),
            micDeviceAction: device => testCase.reported.push("mic " + device),
            audioDeviceAction: device => testCase.reported.push("speaker " + device)
        });
        route.open();
        tryVerify(() => route.opened);
        const camera = testCase.named(route.contentItem, "meeting-device-camera");
        compare(testCase.named(camera, "dropdownText").text, "Default camera");
        compare(testCase.named(testCase.named(route.contentItem, "meeting-device-speaker"), "dropdownText").text,
                "Room audio");
        compare(testCase.named(testCase.named(route.contentItem, "meeting-device-mic"), "dropdownText").text,
                "Headset microphone");
        testCase.choose(camera, "External camera");
        compare(testCase.named(camera, "dropdownText").text, "External camera");
        testCase.choose(camera, "External camera");
        compare(testCase.reported, ["camera 1", "camera 1"]);
        MeetingScreensRig.setFrench(true);
        compare(testCase.named(camera, "dropdownText").text, "Caméra externe");
        compare(testCase.named(route.contentItem, "meeting-device-noise").label, "Supprimer le bruit de fond");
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
        const route = testCase.openReal([]);
        const card = testCase.named(route.contentItem, "meeting-real-device-settings-card");
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "device-settings-" + data.tag) !== "");
    }
}
