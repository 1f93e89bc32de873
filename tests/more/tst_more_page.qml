import QtQuick
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.More
import Vesk.MoreScreensTest

// The More page over the real container and the stand-in, signed in as Ada: the list at the
// three widths in both palettes, its texts in both languages, where each row leads, the arrows
// and Enter, dark mode, the language choice, the profile row, sign-out, and "/apps".
TestCase {
    id: testCase

    name: "MorePage"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        MorePage {}
    }

    Component {
        id: routedComponent

        MorePage {}
    }

    Item {
        id: owner
    }

    SignalSpy {
        id: profileSpy

        target: ShellRequests
        signalName: "profileRequested"
    }

    SignalSpy {
        id: presenceSpy

        target: ShellRequests
        signalName: "presenceMenuRequested"
    }

    function init() {
        MoreScreensRig.reset();
        profileSpy.clear();
        presenceSpy.clear();
    }

    function openPage(width, showApps) {
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height, showApps: showApps === true});
        verify(page !== null);
        MoreScreensRig.renderFrame(page);
        return page;
    }

    function row(page, name) {
        const item = findChild(page, name);
        verify(item !== null, name);
        return item;
    }

    function labelOf(item) {
        return item.semanticLabel;
    }

    function test_layouts_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    function test_layouts(data) {
        MoreScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const phone = data.width < 640;
        compare(findChild(page, "moreTopBar").visible, phone);
        compare(findChild(page, "moreHeader").visible, !phone);
        const list = findChild(page, "moreList");
        compare(list.width, phone ? data.width : 480);
        compare(findChild(page, "more-profile-name").text, "Ada Lovelace");
        verify(findChild(page, "more-sign-out").danger);
        compare(findChild(page, "more-dark-mode-switch").value, data.dark);
        verify(MoreScreensRig.saveWindowScreenshot(page, "more-" + data.width + "-" + (data.dark ? "dark" : "light")) !== "");
    }

    function test_texts_data() {
        return [
            {tag: "English", french: false, texts: {"more-calls": "Calls", "more-files": "Files", "more-apps": "Apps",
                "more-integrations": "Integrations", "more-saved": "Saved", "more-notifications": "Notifications",
                "more-settings": "Settings", "more-dark-mode": "Dark mode", "more-language": "Language", "more-help": "Help",
                "more-sign-out": "Sign out"}, title: "More", language: "English", status: "Set status"},
            {tag: "French", french: true, texts: {"more-calls": "Appels", "more-files": "Fichiers", "more-apps": "Applications",
                "more-integrations": "Intégrations", "more-saved": "Enregistrés", "more-notifications": "Notifications",
                "more-settings": "Paramètres", "more-dark-mode": "Mode sombre", "more-language": "Langue", "more-help": "Aide",
                "more-sign-out": "Se déconnecter"}, title: "Plus", language: "Français", status: "Définir un statut"}
        ];
    }

    // Every row's label (also its accessible name) in both languages.
    function test_texts(data) {
        MoreScreensRig.setFrench(data.french);
        const page = testCase.openPage(1280);
        for (const name in data.texts)
            compare(testCase.labelOf(testCase.row(page, name)), data.texts[name], name);
        compare(findChild(findChild(page, "moreHeader"), "canvasTitle").text, data.title);
        // The header's title is shown whole (a width rounded down once cut it to "Mo…").
        verify(!findChild(findChild(page, "moreHeader"), "canvasTitle").truncated);
        compare(findChild(page, "more-language-current").text, data.language);
        const phone = testCase.openPage(600);
        compare(findChild(findChild(phone, "moreTopBar"), "mobileTopBarTitle").text, data.title);
        verify(findChild(page, "more-profile").semanticLabel === "Ada Lovelace");
        if (data.french)
            MoreScreensRig.saveWindowScreenshot(page, "more-1280-light-fr");
    }

    function test_routes_data() {
        return [
            {tag: "calls", row: "more-calls", location: "/calls"},
            {tag: "files", row: "more-files", location: "/files"},
            {tag: "apps", row: "more-apps", location: "/apps"},
            {tag: "integrations", row: "more-integrations", location: "/integrations"},
            {tag: "notifications", row: "more-notifications", location: "/settings?section=notifications"},
            {tag: "settings", row: "more-settings", location: "/settings"}
        ];
    }

    function test_routes(data) {
        const page = testCase.openPage(900);
        mouseClick(testCase.row(page, data.row));
        tryCompare(MoreScreensRig, "location", data.location);
    }

    // Down and Up move along the rows, Enter opens the focused one.
    function test_keyboard() {
        const page = testCase.openPage(1280);
        const profile = testCase.row(page, "more-profile");
        profile.forceActiveFocus();
        verify(profile.activeFocus);
        const order = ["more-calls", "more-files", "more-apps", "more-integrations", "more-saved", "more-notifications",
            "more-settings", "more-dark-mode", "more-language", "more-help", "more-sign-out"];
        for (const name of order) {
            keyClick(Qt.Key_Down);
            verify(testCase.row(page, name).activeFocus, name);
        }
        keyClick(Qt.Key_Down);
        verify(testCase.row(page, "more-sign-out").activeFocus);
        for (let i = 0; i < 8; ++i)
            keyClick(Qt.Key_Up);
        verify(testCase.row(page, "more-apps").activeFocus);
        keyClick(Qt.Key_Return);
        tryCompare(MoreScreensRig, "location", "/apps");
    }

    // The switch shows the theme in force; moving it sets that value, tapping the row the opposite.
    function test_darkMode() {
        const page = testCase.openPage(1280);
        const toggle = findChild(page, "more-dark-mode-switch");
        compare(toggle.value, false);
        verify(testCase.row(page, "more-dark-mode").accessibleCheckable);
        mouseClick(toggle);
        tryCompare(FluentTheme, "dark", true);
        verify(MoreScreensRig.dark());
        compare(toggle.value, true);
        verify(testCase.row(page, "more-dark-mode").accessibleChecked);
        mouseClick(testCase.row(page, "more-dark-mode"), 30, 24);
        tryCompare(FluentTheme, "dark", false);
        compare(toggle.value, false);
        testCase.row(page, "more-dark-mode").forceActiveFocus();
        keyClick(Qt.Key_Return);
        tryCompare(FluentTheme, "dark", true);
    }

    // From 640 pixels: a menu at the row, French first, the current one checked.
    function test_languageMenu() {
        MoreScreensRig.setFrench(true);
        const page = testCase.openPage(1280);
        const language = testCase.row(page, "more-language");
        compare(language.semanticLabel, "Langue");
        compare(findChild(page, "more-language-current").text, "Français");
        mouseClick(language);
        const host = findChild(page, "more-language-menu-host");
        let menu = null;
        tryVerify(() => (menu = host.object) !== null && menu.opened, 5000);
        const fr = findChild(menu, "more-language-fr");
        const en = findChild(menu, "more-language-en");
        verify(fr.y < en.y);
        compare(fr.checked, true);
        compare(en.checked, false);
        MoreScreensRig.saveWindowScreenshot(page, "more-language-menu-fr");
        mouseClick(en);
        tryCompare(MoreScreensRig, "location", "/more");
        tryVerify(() => MoreScreensRig.localeTag() === "en");
        tryCompare(findChild(page, "more-language-current"), "text", "English");
    }

    // Under 640 pixels: a sheet; choosing closes it, then sets the language.
    function test_languageSheet() {
        const page = testCase.openPage(600);
        mouseClick(testCase.row(page, "more-language"));
        const sheet = findChild(page, "more-language-sheet");
        tryVerify(() => sheet.opened, 5000);
        const fr = findChild(sheet.contentItem, "more-language-sheet-fr");
        const en = findChild(sheet.contentItem, "more-language-sheet-en");
        verify(en.selected);
        verify(!fr.selected);
        MoreScreensRig.saveWindowScreenshot(page, "more-language-sheet-600");
        mouseClick(fr);
        tryVerify(() => !sheet.visible, 5000);
        tryVerify(() => MoreScreensRig.localeTag() === "fr");
    }

    // The profile row opens the profile sheet on a phone and the presence menu from 640 pixels.
    function test_profileRow() {
        const phone = testCase.openPage(600);
        mouseClick(testCase.row(phone, "more-profile"));
        compare(profileSpy.count, 1);
        compare(presenceSpy.count, 0);
        const desktop = testCase.openPage(900);
        mouseClick(testCase.row(desktop, "more-profile"));
        compare(presenceSpy.count, 1);
        compare(presenceSpy.signalArguments[0][0], testCase.row(desktop, "more-profile"));
        compare(profileSpy.count, 1);
    }

    // "Sign out" asks first; Escape closes the question and nobody is signed out.
    function test_signOut() {
        const page = testCase.openPage(1280);
        mouseClick(testCase.row(page, "more-sign-out"));
        const route = findChild(page, "more-sign-out-dialog");
        tryVerify(() => route.opened, 5000);
        verify(findChild(route.contentItem, "confirmSignOut") !== null);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !route.visible, 5000);
        compare(MoreScreensRig.location, "/more");
    }

    function test_apps_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // "/apps": the installed apps alone, one tile ("drive", the others dropped) that opens "/files".
    function test_apps(data) {
        MoreScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width, true);
        compare(findChild(page, "moreList").visible, false);
        let tile = null;
        tryVerify(() => (tile = findChild(page, "app-tile-drive")) !== null, 5000);
        compare(findChild(page, "app-tile-planner"), null);
        compare(tile.name, "Drive");
        compare(MoreScreensRig.lastQueryValue("GET", "/apps", "organizationId"), "ws-quenor");
        compare(findChild(page, "appsTopBar").visible, data.width < 640);
        compare(findChild(page, "appsHeader").visible, data.width >= 640);
        compare(findChild(page, "apps-browse").visible, false);
        MoreScreensRig.renderFrame(page);
        verify(MoreScreensRig.saveWindowScreenshot(page, "apps-" + data.width + "-" + (data.dark ? "dark" : "light")) !== "");
        mouseClick(tile);
        tryCompare(MoreScreensRig, "location", "/files");
    }

    // A failed load shows the banner (its own text without a message), Retry loads again.
    function test_appsFailure() {
        MoreScreensRig.answerNext("GET", "/api/v1/apps", "{\"data\": 3}", 200);
        MoreScreensRig.setFrench(true);
        const page = testCase.openPage(1280, true);
        let banner = null;
        tryVerify(() => (banner = findChild(page, "apps-failure-banner")) !== null && banner.visible, 5000);
        compare(findChild(banner, "failureMessage").text, "Impossible de charger les applications.");
        compare(findChild(page, "apps-empty-state").visible, false);
        mouseClick(findChild(banner, "failureAction"));
        tryVerify(() => !banner.visible, 5000);
        tryVerify(() => findChild(page, "app-tile-drive") !== null, 5000);
    }

    // Without an installed app the page says none opens in the client.
    function test_appsEmpty() {
        MoreScreensRig.answerNext("GET", "/api/v1/apps", "{\"data\": [{\"id\": \"wiki\"}]}", 200);
        const page = testCase.openPage(900, true);
        const empty = findChild(page, "apps-empty-state");
        tryVerify(() => empty.visible, 5000);
        compare(empty.title, "No installed apps");
        compare(empty.message, "None of your organization's apps opens in QuenorVesk.");
    }

    // The page takes "/apps" from the router: the installed apps and not the More list.
    function test_appsRoute() {
        MoreScreensRig.go("/apps");
        tryCompare(MoreScreensRig, "location", "/apps");
        const page = createTemporaryObject(routedComponent, testCase, {width: 1280, height: testCase.height});
        verify(page.showApps);
        tryVerify(() => findChild(page, "app-tile-drive") !== null, 5000);
        compare(findChild(page, "moreList").visible, false);
    }

    // The organisations holder the container makes reads the member's organisations, the
    // current one (the token's workspace) first and the suspended one left out.
    function test_organisations() {
        const cubit = AppScope.createOrganisationsCubit(owner);
        verify(cubit !== null);
        tryCompare(cubit.state, "loading", false, 5000);
        compare(cubit.state.names, ["Quenor Labs", "Quenor North"]);
        compare(cubit.state.failed, false);
    }
}
