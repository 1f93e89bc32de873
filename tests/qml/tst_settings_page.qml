import QtQuick
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.More
import Vesk.SignInTest

// The settings page at the phone and desktop widths, with its sections, over the application's
// theme state (the sign-in rig's root application) and the process's settings stores.
TestCase {
    id: testCase

    name: "SettingsPage"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property var appFields: ["launchOnStartup", "closeToTray", "animations", "highContrast", "organisation",
        "autoSwitchOrganisation", "sharePresenceAcrossOrganisations", "readReceipts", "optionalDiagnostics",
        "inAppSurveys", "callForwarding", "ringtone", "emergencyCalls", "microphone", "speaker", "camera",
        "noiseSuppression", "liveCaptions", "captionLanguage", "filterProfanity", "saveTranscripts", "openFilesIn",
        "autoDownloadAttachments", "keepFilesOffline", "mediaPermission", "locationPermission",
        "notificationsPermission", "externalLinksPermission"]
    readonly property var notificationFields: ["missedCalls", "frequency", "mentionsAlert", "repliesAlert",
        "reactionsAlert", "channelPostsAlert", "includeChannelReplies", "meetingStart", "meetingChat"]

    Component {
        id: pageComponent

        SettingsPage {}
    }

    function init() {
        SignInRig.reset();
    }

    function openPage(width, section) {
        const page = createTemporaryObject(pageComponent, testCase,
                                           {width: width, height: testCase.height, sectionName: section || ""});
        verify(page !== null);
        waitForRendering(page);
        return page;
    }

    function cubitOf(page) {
        verify(page.cubit !== null);
        return page.cubit;
    }

    function snapshot(page) {
        const state = testCase.cubitOf(page).state;
        const values = {};
        for (const field of testCase.appFields)
            values[field] = state.app[field];
        for (const field of testCase.notificationFields)
            values["n:" + field] = state.notifications[field];
        values.appAlerts = state.notifications.alertOf("contacts", 1);
        return values;
    }

    function changedFields(before, after) {
        return Object.keys(before).filter(key => before[key] !== after[key]);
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

    // Chooses the drop-down's `index`th item with the mouse.
    function chooseIn(page, dropdown, index) {
        mouseClick(findChild(dropdown, "dropdownField"));
        const menu = findChild(dropdown, "dropdownMenu");
        tryVerify(() => menu.opened);
        const entry = testCase.menuEntry(menu.contentItem, dropdown.labelOf(dropdown.items[index]));
        verify(entry !== null);
        mouseClick(entry);
        tryVerify(() => !menu.visible);
    }

    function test_layouts_data() {
        const rows = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // The list of sections on the phone, the navigation from 640 pixels; each section's screen.
    function test_layouts(data) {
        SignInRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const phone = data.width < 640;
        const palette = data.dark ? "dark" : "light";
        compare(findChild(page, "settingsPhoneLayout").visible, phone);
        compare(findChild(page, "settingsDesktopLayout").visible, !phone);
        if (phone) {
            compare(findChild(page, "settingsTopBar").title, "Settings");
            verify(!findChild(page, "settingsBack").visible);
            for (const name of ["general", "accounts", "privacy", "notifications", "appearance", "calls", "captions",
                                "devices", "files", "appPermissions", "about"])
                verify(findChild(page, "settings-section-" + name) !== null, name);
        } else {
            compare(findChild(page, "settingsNav").width, 190);
            verify(findChild(page, "settings-nav-general").selected);
            compare(findChild(page, "settingsHeadingTitle").text, "General");
        }
        SignInRig.saveScreenshot(page, "settings-" + data.width + "-" + palette + "-start");
        for (const name of ["general", "notifications", "calls", "about", "accounts"]) {
            if (phone)
                mouseClick(findChild(page, "settings-section-" + name));
            else
                mouseClick(findChild(page, "settings-nav-" + name));
            waitForRendering(page);
            SignInRig.saveScreenshot(page, "settings-" + data.width + "-" + palette + "-" + name);
            if (phone)
                mouseClick(findChild(page, "settingsBack"));
        }
    }

    function test_sectionNames_data() {
        return [
            {tag: "about", name: "about", desktop: "about", phone: "About"},
            {tag: "notifications", name: "notifications", desktop: "notifications", phone: "Notifications"},
            {tag: "app permissions", name: "appPermissions", desktop: "appPermissions", phone: "App permissions"},
            {tag: "capital N", name: "Notifications", desktop: "general", phone: ""},
            {tag: "unknown", name: "sound", desktop: "general", phone: ""},
            {tag: "none", name: "", desktop: "general", phone: ""}
        ];
    }

    // "section" opens the section it names exactly; anything else opens the page as without one.
    function test_sectionNames(data) {
        const desktop = testCase.openPage(1280, data.name);
        verify(findChild(desktop, "settings-nav-" + data.desktop).selected);
        for (const other of ["general", "notifications", "about", "appPermissions"]) {
            if (other !== data.desktop)
                verify(!findChild(desktop, "settings-nav-" + other).selected, other);
        }
        const phone = testCase.openPage(600, data.name);
        compare(findChild(phone, "settingsTopBar").title, data.phone === "" ? "Settings" : data.phone);
        compare(findChild(phone, "settingsBack").visible, data.phone !== "");
        compare(findChild(phone, "settingsSectionList") !== null, data.phone === "");
    }

    // Back on the phone goes to the list of sections and never leaves the route.
    function test_phoneBack() {
        const page = testCase.openPage(600, "notifications");
        const location = SignInRig.location;
        compare(findChild(page, "settingsTopBar").title, "Notifications");
        verify(findChild(page, "settings-notifications-mentions") !== null);
        const back = findChild(page, "settingsBack");
        compare(back.tooltip, "Back");
        mouseClick(back);
        compare(findChild(page, "settingsTopBar").title, "Settings");
        verify(!findChild(page, "settingsBack").visible);
        verify(findChild(page, "settingsSectionList") !== null);
        compare(SignInRig.location, location);
        // Resizing across 640 pixels keeps the section.
        mouseClick(findChild(page, "settings-section-calls"));
        page.width = 1280;
        verify(findChild(page, "settings-nav-calls").selected);
        page.width = 600;
        compare(findChild(page, "settingsTopBar").title, "Calls");
    }

    // "Reset all" in the Notifications entry's options menu brings back every notification
    // default, the per-app alerts too; the application settings stay.
    function test_resetAll() {
        const page = testCase.openPage(1280, "calls");
        const settings = testCase.cubitOf(page);
        verify(!findChild(page, "settings-nav-notifications-menu").visible);
        verify(findChild(page, "settings-nav-calls").selected);
        settings.changeNotifications("frequency", 2);
        settings.changeNotifications("mentionsAlert", 2);
        settings.setAppAlert("contacts", 1, 2);
        settings.changeApp("highContrast", true);
        mouseClick(findChild(page, "settings-nav-notifications"));
        const options = findChild(page, "settings-nav-notifications-menu");
        verify(findChild(page, "settings-nav-notifications").current);
        tryVerify(() => options.visible);
        compare(options.tooltip, "Section options");
        mouseClick(options);
        const menu = findChild(page, "settings-notifications-options-menu");
        tryVerify(() => menu !== null && menu.opened);
        SignInRig.saveScreenshot(page, "settings-1280-light-reset-menu");
        const reset = findChild(menu.contentItem, "settings-reset-all");
        compare(reset.label, "Reset all");
        mouseClick(reset);
        compare(settings.state.notifications.frequency, 0);
        compare(settings.state.notifications.mentionsAlert, 0);
        compare(settings.state.notifications.alertOf("contacts", 1), 1);
        verify(settings.state.app.highContrast);
        settings.changeApp("highContrast", false);
        // No other entry has the button, and the phone has none.
        mouseMove(findChild(page, "settings-nav-calls"));
        verify(findChild(findChild(page, "settings-nav-calls"), "settings-nav-notifications-menu") === null);
    }

    function test_rows_data() {
        const rows = [
            {section: "general", key: "settings-close-to-tray", field: "closeToTray"},
            {section: "general", key: "settings-launch-on-startup", field: "launchOnStartup"},
            {section: "accounts", key: "settings-auto-switch-organisation", field: "autoSwitchOrganisation"},
            {section: "accounts", key: "settings-share-presence", field: "sharePresenceAcrossOrganisations"},
            {section: "privacy", key: "settings-read-receipts", field: "readReceipts"},
            {section: "privacy", key: "settings-optional-diagnostics", field: "optionalDiagnostics"},
            {section: "privacy", key: "settings-in-app-surveys", field: "inAppSurveys"},
            {section: "notifications", key: "settings-notifications-mentions", field: "n:mentionsAlert", choice: true},
            {section: "notifications", key: "settings-notifications-replies", field: "n:repliesAlert", choice: true},
            {section: "notifications", key: "settings-notifications-reactions", field: "n:reactionsAlert", choice: true},
            {section: "notifications", key: "settings-notifications-channel-posts", field: "n:channelPostsAlert", choice: true},
            {section: "notifications", key: "settings-notifications-missed-calls", field: "n:missedCalls"},
            {section: "notifications", key: "settings-notifications-frequency", field: "n:frequency", choice: true},
            {section: "notifications", key: "settings-notifications-meeting-start", field: "n:meetingStart"},
            {section: "notifications", key: "settings-notifications-meeting-chat", field: "n:meetingChat", choice: true},
            {section: "appearance", key: "settings-animations", field: "animations"},
            {section: "appearance", key: "settings-high-contrast", field: "highContrast"},
            {section: "calls", key: "settings-call-forwarding", field: "callForwarding", choice: true},
            {section: "calls", key: "settings-ringtone", field: "ringtone", choice: true},
            {section: "calls", key: "settings-emergency-calls", field: "emergencyCalls"},
            {section: "captions", key: "settings-live-captions", field: "liveCaptions"},
            {section: "captions", key: "settings-caption-language", field: "captionLanguage", choice: true},
            {section: "captions", key: "settings-filter-profanity", field: "filterProfanity"},
            {section: "captions", key: "settings-save-transcripts", field: "saveTranscripts"},
            {section: "devices", key: "settings-microphone", field: "microphone", choice: true},
            {section: "devices", key: "settings-speaker", field: "speaker", choice: true},
            {section: "devices", key: "settings-camera", field: "camera", choice: true},
            {section: "devices", key: "settings-noise-suppression", field: "noiseSuppression"},
            {section: "files", key: "settings-open-files-in", field: "openFilesIn", choice: true},
            {section: "files", key: "settings-auto-download", field: "autoDownloadAttachments"},
            {section: "files", key: "settings-keep-offline", field: "keepFilesOffline"},
            {section: "appPermissions", key: "settings-permission-media", field: "mediaPermission"},
            {section: "appPermissions", key: "settings-permission-location", field: "locationPermission"},
            {section: "appPermissions", key: "settings-permission-notifications", field: "notificationsPermission"},
            {section: "appPermissions", key: "settings-permission-links", field: "externalLinksPermission"}
        ];
        for (const row of rows)
            row.tag = row.key;
        return rows;
    }

    // Each row changes its own field and no other, and shows the new value; a switch is named by
    // its row's label.
    function test_rows(data) {
        const page = testCase.openPage(1280, data.section);
        const row = findChild(page, data.key);
        verify(row !== null);
        const before = testCase.snapshot(page);
        if (data.choice) {
            const dropdown = findChild(row, "dropdown");
            testCase.chooseIn(page, dropdown, (dropdown.items.indexOf(dropdown.value) + 1) % dropdown.items.length);
        } else {
            const toggle = findChild(row, "switch");
            compare(toggle.semanticLabel, row.label);
            compare(toggle.accessibleRole, Accessible.CheckBox);
            compare(findChild(row, "switchState").text, toggle.value ? "On" : "Off");
            mouseClick(toggle);
            compare(findChild(row, "switchState").text, toggle.value ? "On" : "Off");
        }
        const after = testCase.snapshot(page);
        compare(testCase.changedFields(before, after), [data.field]);
        // Back to where it was, for the next row.
        const settings = testCase.cubitOf(page);
        if (data.field.startsWith("n:"))
            settings.changeNotifications(data.field.slice(2), before[data.field]);
        else
            settings.changeApp(data.field, before[data.field]);
    }

    // The theme state's choices: language, density and theme.
    function test_themeChoices() {
        const page = testCase.openPage(1280, "general");
        const language = findChild(findChild(page, "settings-language"), "dropdown");
        compare(findChild(language, "dropdownText").text, "English");
        // The system's language here is not English: the page speaks French without a choice.
        AppScope.themeCubit.setLocaleTag("");
        compare(findChild(language, "dropdownText").text, L10n.french ? "Langue du système" : "System language");
        testCase.chooseIn(page, language, 1);
        compare(AppScope.themeCubit.state.locale, "fr");
        compare(findChild(page, "settingsHeadingTitle").text, "Général");
        compare(findChild(findChild(page, "settings-close-to-tray"), "settingsRowLabel").text,
                "Garder l'application ouverte en arrière-plan");
        compare(findChild(findChild(page, "settings-close-to-tray"), "switchState").text, "Activé");
        compare(findChild(findChild(page, "settings-launch-on-startup"), "switchState").text, "Désactivé");
        compare(findChild(page, "settings-nav-appPermissions").semanticLabel, "Autorisations des applications");
        testCase.chooseIn(page, language, 0);
        compare(AppScope.themeCubit.state.locale, "");
        compare(findChild(language, "dropdownText").text, L10n.french ? "Langue du système" : "System language");
        testCase.chooseIn(page, language, 2);
        compare(findChild(page, "settingsHeadingTitle").text, "General");

        const density = findChild(findChild(page, "settings-density"), "dropdown");
        testCase.chooseIn(page, density, 1);
        compare(AppScope.themeCubit.state.density, FluentDensity.Compact);
        testCase.chooseIn(page, density, 0);
        mouseClick(findChild(page, "settings-nav-appearance"));
        const theme = findChild(findChild(page, "settings-theme"), "dropdown");
        testCase.chooseIn(page, theme, 2);
        compare(AppScope.themeCubit.state.themeMode, ThemeMode.Dark);
        verify(FluentTheme.dark);
    }

    // "Include replies" follows channel posts: disabled while they are off, with its tick kept.
    function test_includeReplies() {
        const page = testCase.openPage(1280, "notifications");
        const settings = testCase.cubitOf(page);
        const box = findChild(page, "settings-notifications-include-replies");
        compare(box.label, "Include replies");
        verify(box.enabled);
        mouseClick(box);
        verify(settings.state.notifications.includeChannelReplies);
        testCase.chooseIn(page, findChild(findChild(page, "settings-notifications-channel-posts"), "dropdown"), 2);
        verify(!box.enabled);
        verify(box.value);
        testCase.chooseIn(page, findChild(findChild(page, "settings-notifications-channel-posts"), "dropdown"), 0);
        verify(box.enabled);
        verify(box.value);
        settings.resetNotifications();
    }

    // An app's alerts: every kind shows "Show in activity" until chosen; choosing one stores one
    // entry. Selecting another section closes the app.
    function test_appAlerts() {
        const page = createTemporaryObject(pageComponent, testCase, {width: 1280, height: testCase.height,
            sectionName: "notifications", catalogue: [{id: "contacts", name: "Contacts"}]});
        waitForRendering(page);
        const settings = testCase.cubitOf(page);
        mouseClick(findChild(page, "settings-notifications-app-contacts"));
        tryVerify(() => findChild(page, "settings-app-alert-announcements") !== null);
        verify(findChild(page, "settings-breadcrumb-root").visible);
        compare(findChild(page, "settingsBreadcrumbApp").text, "Contacts");
        for (const kind of ["announcements", "mentions", "taskAssigned", "taskUpdates", "newTasks", "activity"])
            compare(findChild(findChild(findChild(page, "settings-app-alert-" + kind), "dropdown"), "dropdownText").text,
                    "Show in activity");
        compare(findChild(findChild(page, "settings-app-alert-taskAssigned"), "settingsRowLabel").text, "Task assigned to me");
        testCase.chooseIn(page, findChild(findChild(page, "settings-app-alert-mentions"), "dropdown"), 2);
        compare(settings.state.notifications.alertOf("contacts", 1), 2);
        compare(findChild(findChild(findChild(page, "settings-app-alert-mentions"), "dropdown"), "dropdownText").text, "Off");
        compare(findChild(findChild(findChild(page, "settings-app-alert-activity"), "dropdown"), "dropdownText").text,
                "Show in activity");
        SignInRig.saveScreenshot(page, "settings-1280-light-app-alerts");
        mouseClick(findChild(page, "settings-breadcrumb-root"));
        tryVerify(() => findChild(page, "settings-notifications-mentions") !== null);
        mouseClick(findChild(page, "settings-notifications-app-contacts"));
        tryVerify(() => findChild(page, "settings-app-alert-mentions") !== null);
        mouseClick(findChild(page, "settings-nav-calls"));
        mouseClick(findChild(page, "settings-nav-notifications"));
        tryVerify(() => findChild(page, "settings-notifications-mentions") !== null);
        verify(!findChild(page, "settings-breadcrumb-root").visible);
        settings.resetNotifications();
    }

    // The About section's texts; its Open button opens the about dialog.
    function test_about() {
        const page = testCase.openPage(1280, "about");
        compare(findChild(findChild(page, "settings-about-version"), "settingsRowLabel").text, "Version 1.0.1");
        verify(findChild(page, "settings-about-legal-text").text.startsWith("QuenorVesk is published by Quenorlink ("));
        verify(findChild(page, "settings-about-legal-text").text.endsWith("). Data stays hosted within the WAEMU area."));
        const open = findChild(page, "settings-about-open-button");
        compare(open.label, "Open");
        mouseClick(open);
        tryVerify(() => findChild(page.Window.contentItem, "infoDone") !== null);
        mouseClick(findChild(page.Window.contentItem, "infoDone"));
        tryVerify(() => findChild(page.Window.contentItem, "infoDone") === null);
        SignInRig.setFrench(true);
        compare(open.label, "Ouvrir");
        verify(findChild(page, "settings-about-legal-text").text.endsWith("). Les données restent hébergées dans l'espace UEMOA."));
        compare(findChild(findChild(page, "settings-about-version"), "settingsRowLabel").text, "Version 1.0.1");
    }

    // Signed out, the organisations' load fails: the banner with its Retry stands above a card
    // that holds the two switches only.
    function test_accountsWithoutOrganisations() {
        const page = testCase.openPage(1280, "accounts");
        const banner = findChild(page, "settings-organisations-failure-banner");
        tryVerify(() => banner.visible);
        compare(banner.actionLabel, "Retry");
        verify(banner.message !== "");
        verify(!findChild(page, "settings-organisation").visible);
        verify(findChild(page, "settings-auto-switch-organisation").visible);
        verify(!findChild(page, "settings-auto-switch-organisation").divider);
        verify(findChild(page, "settings-share-presence").divider);
        SignInRig.saveScreenshot(page, "settings-1280-light-accounts-failed");
    }

    // From the keyboard: the arrows walk the navigation, Enter opens, a switch toggles with
    // Space, a drop-down opens with Enter and Escape closes it.
    function test_keyboard() {
        const page = testCase.openPage(1280, "");
        const general = findChild(page, "settings-nav-general");
        general.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Down);
        verify(findChild(page, "settings-nav-accounts").activeFocus);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        verify(findChild(page, "settings-nav-calls").activeFocus);
        keyClick(Qt.Key_Up);
        verify(findChild(page, "settings-nav-appearance").activeFocus);
        keyClick(Qt.Key_Return);
        verify(findChild(page, "settings-nav-appearance").selected);
        compare(findChild(page, "settingsHeadingTitle").text, "Appearance and accessibility");
        for (let i = 0; i < 6; ++i)
            keyClick(Qt.Key_Down);
        verify(findChild(page, "settings-nav-about").activeFocus);
        keyClick(Qt.Key_Down);
        verify(findChild(page, "settings-nav-about").activeFocus);
        keyClick(Qt.Key_Space);
        verify(findChild(page, "settings-nav-about").selected);

        mouseClick(findChild(page, "settings-nav-privacy"));
        const settings = testCase.cubitOf(page);
        const toggle = findChild(findChild(page, "settings-read-receipts"), "switch");
        toggle.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Space);
        verify(!settings.state.app.readReceipts);
        keyClick(Qt.Key_Return);
        verify(settings.state.app.readReceipts);

        mouseClick(findChild(page, "settings-nav-calls"));
        const ringtone = findChild(findChild(page, "settings-ringtone"), "dropdown");
        const field = findChild(ringtone, "dropdownField");
        field.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Return);
        const menu = findChild(ringtone, "dropdownMenu");
        tryVerify(() => menu.opened);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !menu.visible);
        compare(settings.state.app.ringtone, 0);
        keyClick(Qt.Key_Return);
        tryVerify(() => menu.opened);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryVerify(() => !menu.visible);
        verify(settings.state.app.ringtone !== 0);
        settings.changeApp("ringtone", 0);
    }

    // Arrows and Enter in the phone's list; Escape goes back to it.
    function test_phoneKeyboard() {
        const page = testCase.openPage(600, "");
        const general = findChild(page, "settings-section-general");
        general.pressable.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        verify(findChild(page, "settings-section-privacy").pressable.activeFocus);
        keyClick(Qt.Key_Return);
        compare(findChild(page, "settingsTopBar").title, "Privacy");
        findChild(findChild(page, "settings-read-receipts"), "switch").forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Escape);
        compare(findChild(page, "settingsTopBar").title, "Settings");
    }
}
