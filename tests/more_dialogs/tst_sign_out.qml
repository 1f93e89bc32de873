import QtQuick
import QtTest
import Vesk.App
import Vesk.ChatScreensTest

// Sign-out from the desktop layout, as the More list asks the shell for it: the confirmation,
// the move to the sign-in page, and the banner that says whether the service was told, kept
// across that move for four seconds or until Close. Cancelling in any way changes nothing.
TestCase {
    id: testCase

    name: "SignOut"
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

    function openWindow(width) {
        testCase.Window.window.width = width;
        testCase.width = width;
        tryCompare(testCase.Window, "width", width);
        const content = createTemporaryObject(windowComponent, testCase);
        tryVerify(() => findChild(content, "ChatPage") !== null, 5000);
        return content;
    }

    function openDialog(content) {
        ShellRequests.openSignOut();
        const route = findChild(content, "profileSheetHost").signOutDialog;
        tryVerify(() => route.opened);
        const dialog = findChild(testCase.Window.contentItem, "signOutDialog");
        verify(dialog !== null);
        ChatScreensRig.renderFrame(content);
        return {route: route, dialog: dialog};
    }

    function test_sign_out_data() {
        const data = [];
        for (const width of [900, 1280]) {
            for (const dark of [false, true]) {
                for (const told of [true, false]) {
                    data.push({tag: width + (dark ? " dark" : " light") + (told ? " told" : " not told"),
                        width: width, dark: dark, told: told, french: false});
                }
            }
        }
        data.push({tag: "1280 light told French", width: 1280, dark: false, told: true, french: true});
        data.push({tag: "1280 light not told French", width: 1280, dark: false, told: false, french: true});
        return data;
    }

    function test_sign_out(data) {
        ChatScreensRig.setDark(data.dark);
        ChatScreensRig.setFrench(data.french);
        const content = testCase.openWindow(data.width);
        verify(findChild(content, "title-bar-avatar").visible, "the desktop layout");
        const opened = testCase.openDialog(content);
        const dialog = opened.dialog;
        const suffix = data.width + "-" + (data.dark ? "dark" : "light") + (data.french ? "-fr" : "");
        compare(findChild(dialog, "dialogTitle").text, data.french ? "Se déconnecter ?" : "Sign out?");
        compare(findChild(dialog, "dialogClose").tooltip, data.french ? "Fermer" : "Close");
        compare(findChild(dialog, "signOutText").text, data.french ? "Vous serez déconnecté de QuenorVesk sur cet appareil."
                                                                   : "You will be signed out of QuenorVesk on this device.");
        compare(findChild(dialog, "cancelSignOut").label, data.french ? "Annuler" : "Cancel");
        const confirm = findChild(dialog, "confirmSignOut");
        compare(confirm.semanticLabel, data.french ? "Se déconnecter" : "Sign out");
        compare(confirm.accessibleRole, Accessible.Button);
        compare(dialog.width, 480);
        if (data.told)
            ChatScreensRig.saveWindowScreenshot(dialog, "sign-out-dialog-" + suffix);

        // Silence, not a refusal, is what leaves the service untold: any answer ends the session there.
        if (!data.told)
            ChatScreensRig.dropNext("POST", "/api/v1/auth/logout", 6);
        mouseClick(confirm);
        tryCompare(ChatScreensRig, "location", "/login");
        tryVerify(() => findChild(content, "signOutNotice") !== null && findChild(content, "signOutNotice").visible, 10000);
        const notice = findChild(content, "signOutNotice");
        verify(!AppScope.session.peutReprendre);
        verify(ChatScreensRig.requestsTo("POST", "/auth/logout") >= 1);
        const banner = findChild(notice, "signed-out-banner");
        verify(banner.visible);
        const expected = data.told
            ? (data.french ? "Vous êtes déconnecté de cet appareil." : "You have been signed out on this device.")
            : (data.french ? "Déconnexion locale effectuée ; le service n'a pas pu être prévenu."
                           : "Signed out locally; the service could not be notified.");
        compare(findChild(banner, "signOutMessage").text, expected);
        compare(banner.Accessible.name, expected);
        const close = findChild(banner, "closeSignOutNotice");
        compare(close.tooltip, data.french ? "Fermer" : "Close");
        verify(banner.width <= 480);
        const bottom = banner.mapToItem(null, 0, banner.height).y;
        compare(testCase.height - bottom, 24);
        // The picture shows the sign-in page under the banner once the page fade has ended.
        tryVerify(() => findChild(content, "SignInPage") !== null && !findChild(content, "pageFadeOut").running);
        verify(notice.visible);
        ChatScreensRig.renderFrame(content);
        ChatScreensRig.saveWindowScreenshot(banner, "signed-out-banner-" + suffix + (data.told ? "" : "-local"));

        // Close removes it at once and stops its clock.
        mouseClick(close);
        verify(!notice.visible);
        verify(!notice.counting);
    }

    // Left alone, the banner goes by itself after four seconds.
    function test_the_banner_goes_by_itself() {
        const content = testCase.openWindow(1280);
        const opened = testCase.openDialog(content);
        mouseClick(findChild(opened.dialog, "confirmSignOut"));
        tryVerify(() => findChild(content, "signOutNotice") !== null && findChild(content, "signOutNotice").visible, 10000);
        const notice = findChild(content, "signOutNotice");
        verify(notice.counting);
        tryVerify(() => !notice.visible, 6000);
        verify(!notice.counting);
    }

    // Cancel, the close button, Escape and a click outside keep the session and the location.
    function test_cancelling_changes_nothing_data() {
        return [{tag: "Cancel", how: "cancel"}, {tag: "close button", how: "close"}, {tag: "Escape", how: "escape"},
            {tag: "outside", how: "outside"}];
    }

    function test_cancelling_changes_nothing(data) {
        const content = testCase.openWindow(1280);
        const opened = testCase.openDialog(content);
        if (data.how === "cancel")
            mouseClick(findChild(opened.dialog, "cancelSignOut"));
        else if (data.how === "close")
            mouseClick(findChild(opened.dialog, "dialogClose"));
        else if (data.how === "escape")
            keyClick(Qt.Key_Escape);
        else
            mouseClick(content, 8, content.height - 8);
        tryVerify(() => !opened.route.visible);
        verify(ChatScreensRig.roundTrip());
        compare(ChatScreensRig.location, "/chat");
        verify(AppScope.session.peutReprendre);
        compare(ChatScreensRig.requestsTo("POST", "/auth/logout"), 0);
        verify(findChild(content, "signOutNotice") === null);
    }
}
