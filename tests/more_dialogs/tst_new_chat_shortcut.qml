import QtQuick
import QtTest
import Vesk.App
import Vesk.ChatScreensTest

// Ctrl+N opens the chat's new chat dialog, as the keyboard shortcuts dialog says: on the chat
// page at once, from another page of the shell after going to the chat; not outside the shell.
TestCase {
    id: testCase

    name: "NewChatShortcut"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: windowComponent

        MainContent {
            anchors.fill: parent
        }
    }

    function init() {
        ChatScreensRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function test_ctrl_n_data() {
        return [
            {tag: "chat, desktop", width: 1280, from: "/chat"},
            {tag: "chat, phone", width: 600, from: "/chat"},
            {tag: "a conversation", width: 900, from: "/chat/dm-ada-bo"},
            {tag: "activity, desktop", width: 1280, from: "/activity"},
            {tag: "calendar, phone", width: 600, from: "/calendar"}
        ];
    }

    function test_ctrl_n(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        ChatScreensRig.go(data.from);
        const content = createTemporaryObject(windowComponent, testCase);
        tryVerify(() => findChild(content, "appShell").page !== null, 5000);
        keyClick(Qt.Key_N, Qt.ControlModifier);
        tryVerify(() => ChatScreensRig.location.startsWith("/chat"));
        if (!data.from.startsWith("/chat"))
            compare(ChatScreensRig.location, "/chat");
        else
            compare(ChatScreensRig.location, data.from);
        const page = findChild(content, "ChatPage");
        tryVerify(() => page !== null || findChild(content, "ChatPage") !== null, 5000);
        const dialog = findChild(findChild(content, "ChatPage"), "new-chat-dialog");
        tryVerify(() => dialog.opened);
        verify(!ShellRequests.takeNewChat(), "the request was taken once");
        ChatScreensRig.renderFrame(content);
        ChatScreensRig.saveWindowScreenshot(content, "new-chat-shortcut-" + data.width);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !dialog.visible);
    }

    // Ctrl+Shift+N is not the shortcut, and the sign-in page has none.
    function test_only_ctrl_n_inside_the_shell() {
        const content = createTemporaryObject(windowComponent, testCase);
        tryVerify(() => findChild(content, "ChatPage") !== null, 5000);
        const page = findChild(content, "ChatPage");
        keyClick(Qt.Key_N, Qt.ControlModifier | Qt.ShiftModifier);
        verify(ChatScreensRig.roundTrip());
        // The dialog is made the first time it opens: never made is not opened either.
        const dialog = findChild(page, "new-chat-dialog");
        verify(dialog === null || !dialog.visible);

        ChatScreensRig.signOut();
        tryCompare(ChatScreensRig, "location", "/login");
        keyClick(Qt.Key_N, Qt.ControlModifier);
        verify(!ShellRequests.takeNewChat());
        compare(ChatScreensRig.location, "/login");
    }
}
