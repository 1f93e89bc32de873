import QtQuick
import QtTest
import Vesk.ChatScreensTest
import Vesk.More

// Help and its four information dialogs, in both languages and palettes at the three widths:
// each row closes Help and opens its dialog, whose "Done" returns to where Help was opened;
// Help closed without a choice opens nothing; the keyboard reaches and picks the rows.
TestCase {
    id: testCase

    name: "HelpDialogs"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: helpComponent

        HelpDialogRoute {}
    }

    Component {
        id: aboutComponent

        AboutDialogRoute {}
    }

    function init() {
        ChatScreensRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function overlay() {
        return testCase.Window.contentItem;
    }

    function openHelp() {
        const help = createTemporaryObject(helpComponent, testCase);
        help.open();
        tryVerify(() => help.help.opened);
        ChatScreensRig.renderFrame(testCase);
        return help;
    }

    function bodyTexts(dialog) {
        return [findChild(dialog, "infoHeading"), findChild(dialog, "infoText")].filter(t => t.visible).map(t => t.text);
    }

    // Which of the help's routes are shown.
    function shown(help) {
        return ["help", "keyboardShortcuts", "whatsNew", "reportProblem", "about"].filter(name => help[name].visible);
    }

    function test_rows_and_dialogs_data() {
        const english = {
            help: "Help", rows: ["Keyboard shortcuts", "What's new", "Report a problem", "About"], done: "Done",
            close: "Close",
            shortcuts: [["New chat", "Ctrl+N"], ["Search", "Ctrl+E"], ["Send message", "Entrée"],
                        ["New line", "Maj+Entrée"]],
            whatsNew: ["Version 1.0.1", "This release brings a new shell, new components and full dark mode. A detailed changelog will ship with the first release."],
            report: ["Problem reports will reach the support desk once QuenorVesk is connected to the service. Until then, describe the issue to your administrator."],
            about: ["Version 1.0.1", "QuenorVesk, the QuenorDrive communication client."]
        };
        const french = {
            help: "Aide", rows: ["Raccourcis clavier", "Nouveautés", "Signaler un problème", "À propos"], done: "Terminé",
            close: "Fermer",
            shortcuts: [["Nouvelle conversation", "Ctrl+N"], ["Rechercher", "Ctrl+E"], ["Envoyer le message", "Entrée"],
                        ["Nouvelle ligne", "Maj+Entrée"]],
            whatsNew: ["Version 1.0.1", "Cette version apporte une nouvelle coque, de nouveaux composants et un mode sombre complet. Le journal détaillé des versions arrivera avec la première publication."],
            report: ["L'envoi de rapports sera relié au service d'assistance au branchement de QuenorVesk. En attendant, décrivez le problème à votre administrateur."],
            about: ["Version 1.0.1", "QuenorVesk, le client de communication de QuenorDrive."]
        };
        const data = [];
        for (const width of [600, 900, 1280]) {
            for (const dark of [false, true]) {
                data.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark, french: false,
                    texts: english});
            }
        }
        data.push({tag: "1280 light French", width: 1280, dark: false, french: true, texts: french});
        data.push({tag: "600 dark French", width: 600, dark: true, french: true, texts: french});
        return data;
    }

    function test_rows_and_dialogs(data) {
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        tryCompare(testCase.Window, "width", data.width);
        ChatScreensRig.setDark(data.dark);
        ChatScreensRig.setFrench(data.french);
        const texts = data.texts;
        const suffix = data.width + "-" + (data.dark ? "dark" : "light") + (data.french ? "-fr" : "");
        const names = ["help-keyboardShortcuts", "help-whatsNew", "help-reportProblem", "help-about"];
        const routes = ["keyboardShortcuts", "whatsNew", "reportProblem", "about"];

        for (let i = 0; i < names.length; ++i) {
            const help = testCase.openHelp();
            const dialog = findChild(testCase.overlay(), "helpDialog");
            compare(findChild(dialog, "dialogTitle").text, texts.help);
            compare(findChild(dialog, "dialogClose").tooltip, texts.close);
            compare(dialog.width, Math.min(480, data.width));
            compare(findChild(dialog, "dialogActions").count, 0);
            const row = findChild(dialog, names[i]);
            compare(row.semanticLabel, texts.rows[i]);
            compare(row.height, 44);
            if (i === 0)
                ChatScreensRig.saveWindowScreenshot(dialog, "help-" + suffix);
            mouseClick(row);
            const route = help[routes[i]];
            tryVerify(() => route.opened);
            compare(testCase.shown(help), [routes[i]]);
            ChatScreensRig.renderFrame(testCase);
            const info = routes[i] === "keyboardShortcuts" ? findChild(testCase.overlay(), "keyboardShortcutsDialog")
                                                            : route.contentItem.item;
            compare(findChild(info, "dialogTitle").text, texts.rows[i]);
            compare(findChild(info, "dialogClose").tooltip, texts.close);
            compare(info.width, Math.min(480, data.width));
            const done = findChild(info, "infoDone");
            compare(done.label, texts.done);
            if (routes[i] === "keyboardShortcuts") {
                for (const [action, keys] of texts.shortcuts) {
                    const line = findChild(info, "shortcut-" + keys);
                    compare(findChild(line, "shortcutAction").text, action);
                    compare(findChild(line, "shortcutKeys").text, keys);
                }
            } else {
                compare(testCase.bodyTexts(info), texts[routes[i] === "reportProblem" ? "report" : routes[i]]);
            }
            ChatScreensRig.saveWindowScreenshot(info, routes[i] + "-" + suffix);
            // Done returns to where Help was opened from, not to Help.
            mouseClick(done);
            tryVerify(() => !route.visible);
            compare(testCase.shown(help), []);
        }
    }

    // Help's close button, and Escape, open nothing.
    function test_closing_help_opens_nothing() {
        let help = testCase.openHelp();
        mouseClick(findChild(findChild(testCase.overlay(), "helpDialog"), "dialogClose"));
        tryVerify(() => !help.help.visible);
        ChatScreensRig.renderFrame(testCase);
        compare(testCase.shown(help), []);

        help = testCase.openHelp();
        keyClick(Qt.Key_Escape);
        tryVerify(() => !help.help.visible);
        ChatScreensRig.renderFrame(testCase);
        compare(testCase.shown(help), []);
    }

    // Tab reaches the rows in order and Enter picks one; Escape closes the dialog it opened.
    function test_keyboard() {
        const help = testCase.openHelp();
        const dialog = findChild(testCase.overlay(), "helpDialog");
        const order = [];
        for (let i = 0; i < 6 && order.length < 4; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = testCase.Window.activeFocusItem;
            if (focused !== null && focused.objectName.startsWith("help-"))
                order.push(focused.objectName);
        }
        compare(order, ["help-keyboardShortcuts", "help-whatsNew", "help-reportProblem", "help-about"]);
        compare(testCase.Window.activeFocusItem.accessibleRole, Accessible.Button);
        keyClick(Qt.Key_Return);
        tryVerify(() => help.about.opened);
        compare(testCase.shown(help), ["about"]);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !help.about.visible);
        compare(testCase.shown(help), []);
    }

    // The settings open the about dialog on its own.
    function test_about_on_its_own() {
        const about = createTemporaryObject(aboutComponent, testCase);
        about.open();
        tryVerify(() => about.opened);
        const dialog = about.contentItem.item;
        compare(findChild(dialog, "dialogTitle").text, "About");
        compare(testCase.bodyTexts(dialog), ["Version 1.0.1", "QuenorVesk, the QuenorDrive communication client."]);
        mouseClick(findChild(dialog, "infoDone"));
        tryVerify(() => !about.visible);
    }
}
