import QtQuick
import QtTest
import Vesk.Design
import Vesk.More
import Vesk.MoreScreensTest

// The Integrations page over the real container and the stand-in, signed in as Ada: the list at
// the three widths in both palettes, the empty state, failures always told, creation with the
// token shown once, copied and forgotten, revocation of a bot whose identifier holds "/".
TestCase {
    id: testCase

    name: "BotsPage"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: pageComponent

        BotsPage {}
    }

    function init() {
        MoreScreensRig.reset();
    }

    function openPage(width) {
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        tryVerify(() => !page.botsState.loading, 5000);
        MoreScreensRig.renderFrame(page);
        return page;
    }

    function route(page, name) {
        const found = findChild(page, name);
        verify(found !== null, name);
        tryVerify(() => found.opened, 5000);
        return found;
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character);
    }

    function banner(page) {
        const found = findChild(page, "bots-failure-banner");
        return found !== null && found.visible ? found : null;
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
        MoreScreensRig.addBot("b-support", "Support assistant", ["chat:post"], ["webhook", "response"]);
        MoreScreensRig.addBot("b-plain", "Release notes", [], []);
        MoreScreensRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const phone = data.width < 640;
        compare(findChild(page, "botsTopBar").visible, phone);
        compare(findChild(page, "botsHeader").visible, !phone);
        tryVerify(() => findChild(page, "bot-b-support") !== null, 5000);
        compare(page.cubit.bots.rowCount(), 2);
        compare(findChild(page, "bots-empty").visible, false);
        compare(findChild(page, "bot-revoke-b-support").tooltip, "Revoke");
        verify(MoreScreensRig.saveWindowScreenshot(page, "bots-" + data.width + "-" + (data.dark ? "dark" : "light")) !== "");
    }

    function test_empty_data() {
        return [
            {tag: "English", french: false, title: "No bots", message: "Bots automate a channel: replies, webhooks, commands. Create one to get started.",
                create: "Create a bot"},
            {tag: "French", french: true, title: "Aucun bot", message: "Les bots automatisent un canal : réponses, webhooks, commandes. Créez-en un pour commencer.",
                create: "Créer un bot"}
        ];
    }

    function test_empty(data) {
        MoreScreensRig.setFrench(data.french);
        const page = testCase.openPage(1280);
        const empty = findChild(page, "bots-empty");
        verify(empty.visible);
        compare(empty.title, data.title);
        compare(empty.message, data.message);
        compare(findChild(page, "bots-create").label, data.create);
        compare(testCase.banner(page), null);
        const phone = testCase.openPage(600);
        compare(findChild(phone, "bots-create-icon").tooltip, data.create);
    }

    function test_loadFailure_data() {
        return [
            {tag: "no content, English", body: "{}", status: 200, french: false, text: "Couldn't load integrations."},
            {tag: "no content, French", body: "{}", status: 200, french: true, text: "Impossible de charger les intégrations."},
            {tag: "server", body: "", status: 503, french: false, text: "Couldn't load integrations."},
            {tag: "with a message", body: "{\"error\": \"forbidden\", \"message\": \"Admins only.\"}", status: 403, french: false, text: "Admins only."}
        ];
    }

    // A failed load is always told; Retry loads again and clears it.
    function test_loadFailure(data) {
        MoreScreensRig.setFrench(data.french);
        MoreScreensRig.answerNext("GET", "/api/v1/bots", data.body, data.status);
        const page = testCase.openPage(900);
        let shown = null;
        tryVerify(() => (shown = testCase.banner(page)) !== null, 5000);
        compare(findChild(shown, "failureMessage").text, data.text);
        compare(findChild(shown, "failureAction").label, data.french ? "Réessayer" : "Retry");
        compare(findChild(page, "bots-empty").visible, false);
        if (data.status === 200 && !data.french)
            MoreScreensRig.saveWindowScreenshot(page, "bots-failure-900");
        mouseClick(findChild(shown, "failureAction"));
        tryVerify(() => testCase.banner(page) === null, 5000);
        verify(findChild(page, "bots-empty").visible);
    }

    // Create a bot from the dialog: "Create" waits for a name; the token shows once, is copied,
    // and is forgotten when its dialog closes; the new bot is listed first.
    function test_create() {
        MoreScreensRig.addBot("b-old", "Old bot", [], []);
        const page = testCase.openPage(1280);
        tryVerify(() => findChild(page, "bot-b-old") !== null, 5000);
        mouseClick(findChild(page, "bots-create"));
        const dialogRoute = testCase.route(page, "new-bot-route");
        const create = findChild(dialogRoute.contentItem, "createNewBot");
        verify(!create.enabled);
        const name = findChild(dialogRoute.contentItem, "newBotName");
        compare(name.label, "Name");
        compare(name.hint, "e.g. Support assistant");
        name.focusEditor();
        testCase.typeText("   ");
        verify(!create.enabled);
        testCase.typeText("Helper");
        verify(create.enabled);
        findChild(dialogRoute.contentItem, "newBotScopes").focusEditor();
        testCase.typeText("chat:post, ,");
        findChild(dialogRoute.contentItem, "newBotFeatures").focusEditor();
        testCase.typeText("webhook");
        MoreScreensRig.saveWindowScreenshot(page, "bots-new-1280");
        mouseClick(create);
        tryVerify(() => !dialogRoute.visible, 5000);

        const tokenRoute = testCase.route(page, "bot-token-route");
        const tokenText = findChild(tokenRoute.contentItem, "botTokenText");
        const token = MoreScreensRig.lastIssuedToken();
        verify(token !== "");
        compare(tokenText.text, token);
        compare(MoreScreensRig.botIds().length, 2);
        compare(page.cubit.bots.rowCount(), 2);
        const first = page.cubit.state;
        verify(first.hasCreated);
        mouseClick(findChild(tokenRoute.contentItem, "copyBotToken"));
        compare(MoreScreensRig.clipboardText(), token);
        verify(tokenRoute.opened);
        MoreScreensRig.saveWindowScreenshot(page, "bots-token-1280");
        mouseClick(findChild(tokenRoute.contentItem, "closeBotToken"));
        tryVerify(() => !tokenRoute.visible, 5000);
        verify(!page.cubit.state.hasCreated);
        compare(page.cubit.createdToken, "");
        const list = findChild(page, "bots-list");
        compare(list.itemAtIndex(0).botName, "Helper");
        compare(list.itemAtIndex(0).caption, "webhook · chat:post");
    }

    // Escape closes the creation dialog and creates nothing.
    function test_escapeCloses() {
        const page = testCase.openPage(600);
        mouseClick(findChild(page, "bots-create-icon"));
        const dialogRoute = testCase.route(page, "new-bot-route");
        findChild(dialogRoute.contentItem, "newBotName").focusEditor();
        testCase.typeText("Helper");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !dialogRoute.visible, 5000);
        compare(MoreScreensRig.requestsTo("POST", "/bots"), 0);
    }

    // An answer without a token: no token dialog, the failure told, and the list read again.
    function test_createWithoutToken() {
        MoreScreensRig.addBot("b-made", "Helper", [], []);
        MoreScreensRig.answerNext("POST", "/api/v1/bots", "{\"id\": \"b-made\", \"name\": \"Helper\"}", 201);
        MoreScreensRig.answerNext("GET", "/api/v1/bots", "{\"content\": []}", 200);
        const page = testCase.openPage(1280);
        verify(findChild(page, "bots-empty").visible);
        mouseClick(findChild(page, "bots-create"));
        const dialogRoute = testCase.route(page, "new-bot-route");
        findChild(dialogRoute.contentItem, "newBotName").focusEditor();
        testCase.typeText("Helper");
        mouseClick(findChild(dialogRoute.contentItem, "createNewBot"));
        let shown = null;
        tryVerify(() => (shown = testCase.banner(page)) !== null, 5000);
        compare(findChild(shown, "failureMessage").text, "Couldn't create the bot.");
        tryVerify(() => findChild(page, "bot-b-made") !== null, 5000);
        verify(!findChild(page, "bot-token-route").visible);
        compare(MoreScreensRig.requestsTo("GET", "/bots"), 2);
    }

    // A bot whose identifier holds "/" is revoked after the question; a refusal shows a snack bar.
    function test_revoke() {
        MoreScreensRig.addBot("team/b1", "Team bot", [], []);
        MoreScreensRig.addBot("team", "Other", [], []);
        const page = testCase.openPage(900);
        let revoke = null;
        tryVerify(() => (revoke = findChild(page, "bot-revoke-team/b1")) !== null, 5000);
        mouseClick(revoke);
        const question = testCase.route(page, "revoke-bot-route");
        compare(findChild(question.contentItem, "revokeBotText").text,
            "Team bot will immediately lose access. This action is permanent.");
        MoreScreensRig.saveWindowScreenshot(page, "bots-revoke-900");
        mouseClick(findChild(question.contentItem, "confirmRevokeBot"));
        tryVerify(() => findChild(page, "bot-team/b1") === null, 5000);
        compare(MoreScreensRig.botIds(), ["team"]);

        MoreScreensRig.answerNext("DELETE", "/api/v1/bots/:id", "", 500);
        mouseClick(findChild(page, "bot-revoke-team"));
        const again = testCase.route(page, "revoke-bot-route");
        mouseClick(findChild(again.contentItem, "confirmRevokeBot"));
        const snack = findChild(page, "snackBar");
        tryVerify(() => snack.visible, 5000);
        compare(findChild(snack, "snackBarText").text, "The revocation did not go through.");
        verify(findChild(page, "bot-team") !== null);
        compare(testCase.banner(page), null);
    }

    function test_revokeFrench() {
        MoreScreensRig.setFrench(true);
        MoreScreensRig.addBot("b1", "Assistant", [], []);
        const page = testCase.openPage(1280);
        let revoke = null;
        tryVerify(() => (revoke = findChild(page, "bot-revoke-b1")) !== null, 5000);
        compare(revoke.tooltip, "Révoquer");
        mouseClick(revoke);
        const question = testCase.route(page, "revoke-bot-route");
        compare(findChild(question.contentItem, "revokeBotText").text,
            "Assistant perdra immédiatement son accès. Cette action est définitive.");
        mouseClick(findChild(question.contentItem, "cancelRevokeBot"));
        tryVerify(() => !question.visible, 5000);
        compare(MoreScreensRig.botIds(), ["b1"]);
    }
}
