import QtQuick
import QtTest
import Vesk.Auth
import Vesk.Design
import Vesk.SignInTest

// The sign-in page against the stand-in's identity service, at a phone and a desktop width.
TestCase {
    id: testCase

    name: "SignIn"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property string password: "sample-password"

    Component {
        id: pageComponent

        SignInPage {}
    }

    function init() {
        SignInRig.reset();
    }

    function openPage(width) {
        const page = createTemporaryObject(pageComponent, testCase, {width: width, height: testCase.height});
        verify(page !== null);
        waitForRendering(page);
        return page;
    }

    function editorOf(page, name) {
        const editor = findChild(findChild(page, name), "editor");
        verify(editor !== null, name);
        return editor;
    }

    // Replaces what the field holds by `text`, typed key by key as a person would.
    function typeInto(page, name, text) {
        const editor = testCase.editorOf(page, name);
        editor.forceActiveFocus();
        editor.selectAll();
        if (editor.text !== "")
            keyClick(Qt.Key_Backspace);
        for (const character of text)
            keyClick(character);
        compare(editor.text, text);
    }

    function fill(page, email, password) {
        testCase.typeInto(page, "login-email", email);
        testCase.typeInto(page, "login-password", password);
    }

    function submitWithButton(page) {
        const button = findChild(page, "login-submit");
        verify(button.enabled, "the Sign in button is enabled");
        mouseClick(button);
    }

    // Whether the page shows the item named `name`; the code field and the notice are not made
    // until they are shown.
    function shows(page, name) {
        const item = findChild(page, name);
        return item !== null && item.visible;
    }

    function noticeText(page) {
        return findChild(page, "login-failure-text");
    }

    // Waits for the notice to say `text` and checks its look: informative or error.
    function expectNotice(page, text, informative) {
        tryVerify(() => testCase.noticeText(page) !== null && testCase.noticeText(page).text === text, 5000,
            "the notice says: " + text);
        const notice = findChild(page, "login-failure");
        verify(notice.visible);
        compare(notice.color, informative ? FluentTheme.colors.brandBackground2 : FluentTheme.colors.dangerBackground);
        compare(findChild(page, "login-failure-icon").glyph, informative ? 0xF4A3 : 0xF3F1);
    }

    function test_layout_data() {
        return [
            {tag: "narrow phone", width: 360, topBar: false, cardWidth: 360 - 2 * 16},
            {tag: "phone", width: 600, topBar: false, cardWidth: 420},
            {tag: "desktop", width: 1280, topBar: true, cardWidth: 420}
        ];
    }

    function test_layout(data) {
        const page = testCase.openPage(data.width);
        compare(findChild(page, "login-top-bar").visible, data.topBar);
        if (data.topBar)
            compare(findChild(page, "login-top-bar").height, 48);
        compare(findChild(page, "login-top-bar-brand").width, 24);
        compare(findChild(page, "login-top-bar-brand").height, 24);
        compare(findChild(page, "login-brand").width, 48);
        compare(findChild(page, "login-brand").height, 48);
        // The bundled picture, read at twice its size.
        tryCompare(findChild(page, "login-brand"), "status", Image.Ready);
        compare(findChild(page, "login-brand").implicitWidth, 96);
        const card = findChild(page, "login-card");
        compare(card.width, data.cardWidth);
        const centre = card.mapToItem(page, card.width / 2, 0);
        compare(Math.round(centre.x), Math.round(data.width / 2));
        // The address field has the keyboard; nothing can be sent yet; the code is not asked for.
        verify(testCase.editorOf(page, "login-email").activeFocus);
        verify(!findChild(page, "login-submit").enabled);
        verify(!testCase.shows(page, "login-totp"));
        verify(!testCase.shows(page, "login-failure"));
        verify(findChild(page, "login-guest").enabled);
    }

    // A member signs in from the keyboard alone: Tab goes from the address to the password, on to
    // the password's eye, and Enter sends.
    function test_tabWalksTheForm() {
        const page = testCase.openPage(1280);
        for (const character of "ada@quenorvesk.test")
            keyClick(character);
        keyClick(Qt.Key_Tab);
        verify(testCase.editorOf(page, "login-password").activeFocus);
        for (const character of "sample-password")
            keyClick(character);
        compare(testCase.editorOf(page, "login-password").text, "sample-password");
        keyClick(Qt.Key_Tab);
        verify(findChild(page, "login-password-visibility").activeFocus);
        keyClick(Qt.Key_Backtab);
        keyClick(Qt.Key_Backtab);
        verify(testCase.editorOf(page, "login-email").activeFocus);
        compare(testCase.editorOf(page, "login-email").text, "ada@quenorvesk.test");
    }

    // The button follows the fields; Enter sends whatever they hold and the page words the fault.
    function test_enterSubmitsAndWordsTheFault_data() {
        return [
            {tag: "phone, no password", width: 600, email: "ada@quenorvesk.test", password: "",
                text: "The password must be 8 to 128 characters long."},
            {tag: "desktop, no password", width: 1280, email: "ada@quenorvesk.test", password: "",
                text: "The password must be 8 to 128 characters long."},
            {tag: "invalid address first", width: 1280, email: "ada@quenorvesk", password: "",
                text: "Enter a valid email address."},
            {tag: "short password", width: 600, email: "ada@quenorvesk.test", password: "1234567",
                text: "The password must be 8 to 128 characters long."}
        ];
    }

    function test_enterSubmitsAndWordsTheFault(data) {
        const page = testCase.openPage(data.width);
        testCase.fill(page, data.email, data.password);
        compare(findChild(page, "login-submit").enabled, data.password !== "");
        testCase.editorOf(page, "login-email").forceActiveFocus();
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, data.text, false);
        compare(SignInRig.signInRequests(), 0);
    }

    function test_refusal_data() {
        const rows = [
            {tag: "wrong password", email: "ada@quenorvesk.test", password: "not-the-password",
                text: "Incorrect email address or password."},
            {tag: "unknown address", email: "nobody@quenorvesk.test", password: testCase.password,
                text: "Incorrect email address or password."},
            {tag: "address not verified", email: "cy@quenorvesk.test", password: testCase.password,
                text: "Your email address is not verified yet. Open the verification message, enter the code, then try again."},
            {tag: "organisation policy", email: "dee@quenorvesk.test", password: testCase.password,
                text: "Your organisation refused this sign-in: network not allowed, or second factor required. Contact your administrator."},
            {tag: "service down", email: "ada@quenorvesk.test", password: testCase.password,
                script: () => SignInRig.refuseNextSignIn(503, "", "upstream gone"),
                text: "The authentication service is unavailable. Try again in a moment."},
            {tag: "connection lost", email: "ada@quenorvesk.test", password: testCase.password,
                script: () => SignInRig.dropNextSignIns(3),
                text: "No response from the service. Check your network connection."},
            {tag: "service's own words", email: "ada@quenorvesk.test", password: testCase.password,
                script: () => SignInRig.refuseNextSignIn(404, "tenant_moved", "<b>Your workspace moved</b> to <a href='x'>here</a>"),
                text: "<b>Your workspace moved</b> to <a href='x'>here</a>"},
            {tag: "blank words", email: "ada@quenorvesk.test", password: testCase.password,
                script: () => SignInRig.refuseNextSignIn(404, "tenant_moved", "   "),
                text: "Sign-in failed."}
        ];
        const both = [];
        for (const width of [600, 1280]) {
            for (const row of rows)
                both.push(Object.assign({}, row, {tag: row.tag + " at " + width, width: width}));
        }
        return both;
    }

    function test_refusal(data) {
        if (data.script)
            data.script();
        const page = testCase.openPage(data.width);
        testCase.fill(page, data.email, data.password);
        testCase.submitWithButton(page);
        testCase.expectNotice(page, data.text, false);
        compare(testCase.noticeText(page).textFormat, Text.PlainText);
        verify(!SignInRig.signedIn);
        compare(SignInRig.location, "/login");
        // The texts stay for a correction; the code is not asked for.
        compare(testCase.editorOf(page, "login-password").text, data.password);
        verify(!testCase.shows(page, "login-totp"));
        verify(findChild(page, "login-submit").enabled);
    }

    function test_secondFactor_data() {
        return [{tag: "phone", width: 600}, {tag: "desktop", width: 1280}];
    }

    function test_secondFactor(data) {
        const page = testCase.openPage(data.width);
        testCase.fill(page, "bo@quenorvesk.test", testCase.password);
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "Enter the verification code from your authenticator app.", true);
        verify(testCase.shows(page, "login-totp"));
        tryVerify(() => testCase.editorOf(page, "login-totp").activeFocus);
        compare(SignInRig.lastSignInBody().mfaCode, undefined);

        // A wrong code is an error; the code field stays.
        testCase.typeInto(page, "login-totp", "654321");
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "Incorrect or expired verification code.", false);
        verify(testCase.shows(page, "login-totp"));

        // Five digits never leave the page.
        const sent = SignInRig.signInRequests();
        testCase.typeInto(page, "login-totp", "12345");
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "The verification code is 6 digits long.", false);
        compare(SignInRig.signInRequests(), sent);

        testCase.typeInto(page, "login-totp", " 123456 ");
        keyClick(Qt.Key_Return);
        tryVerify(() => SignInRig.signedIn, 5000);
        compare(SignInRig.lastSignInBody().mfaCode, "123456");
        compare(SignInRig.userId, "u-bo");
        tryCompare(SignInRig, "location", "/chat");
    }

    function test_rateLimiting_data() {
        return [
            {tag: "English", french: false, width: 1280,
                text: "Too many attempts. Try again in 30 seconds."},
            {tag: "French", french: true, width: 600,
                text: "Trop de tentatives. Réessayez dans 30 secondes."}
        ];
    }

    function test_rateLimiting(data) {
        SignInRig.setFrench(data.french);
        SignInRig.setMaxFailedSignIns(2);
        const page = testCase.openPage(data.width);
        testCase.fill(page, "ada@quenorvesk.test", "not-the-password");
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, data.french ? "Adresse e-mail ou mot de passe incorrect."
                                                : "Incorrect email address or password.", false);
        // A second refusal makes the service throttle the address, even with the right password.
        keyClick(Qt.Key_Return);
        tryVerify(() => SignInRig.signInRequests() === 2 && testCase.shows(page, "login-failure"), 5000);
        testCase.typeInto(page, "login-password", testCase.password);
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, data.text, false);
        verify(!SignInRig.signedIn);
    }

    function test_rateLimitedWithoutDelay() {
        SignInRig.refuseNextSignIn(429, "", "", -1);
        const page = testCase.openPage(1280);
        testCase.fill(page, "ada@quenorvesk.test", testCase.password);
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "Too many attempts. Try again in a moment.", false);
    }

    function test_success_data() {
        return [{tag: "phone", width: 600}, {tag: "desktop", width: 1280}];
    }

    function test_success(data) {
        SignInRig.setSignInDelay(400);
        const page = testCase.openPage(data.width);
        testCase.fill(page, "  ada@quenorvesk.test ", testCase.password);
        testCase.submitWithButton(page);

        // While the request runs: progress, no second attempt, nothing to press.
        tryCompare(findChild(page, "login-progress"), "opacity", 1);
        verify(!findChild(page, "login-submit").enabled);
        keyClick(Qt.Key_Return);
        verify(!testCase.shows(page, "login-failure"));

        tryVerify(() => SignInRig.signedIn, 5000);
        compare(SignInRig.signInRequests(), 1);
        compare(SignInRig.lastSignInBody().email, "ada@quenorvesk.test");
        compare(SignInRig.lastSignInBody().password, testCase.password);
        compare(SignInRig.userId, "u-ada");
        tryCompare(SignInRig, "location", "/chat");
        // The device gets its own credential; the password was never printed.
        tryVerify(() => SignInRig.deviceTokensIssued() === 1, 5000);
        verify(!SignInRig.printed(testCase.password));
        compare(findChild(page, "login-progress").opacity, 0);
    }

    // Leaving the page while the request runs drops its answer: nobody is signed in behind it.
    function test_leavingDropsTheAnswer() {
        SignInRig.setSignInDelay(300);
        const page = testCase.openPage(1280);
        testCase.fill(page, "ada@quenorvesk.test", testCase.password);
        keyClick(Qt.Key_Return);
        tryVerify(() => SignInRig.signInRequests() === 1, 5000);
        page.destroy();
        tryVerify(() => SignInRig.signInAnswersDue() === 1, 5000);
        verify(SignInRig.roundTrip());
        verify(!SignInRig.signedIn);
        compare(SignInRig.location, "/login");
    }

    function test_passwordVisibility() {
        const page = testCase.openPage(1280);
        testCase.typeInto(page, "login-password", "hunter2hunter2");
        const editor = testCase.editorOf(page, "login-password");
        const toggle = findChild(page, "login-password-visibility");
        compare(editor.echoMode, TextInput.Password);
        compare(toggle.tooltip, "Show password");
        compare(toggle.icon, 0xE5F2);
        mouseClick(toggle);
        compare(editor.echoMode, TextInput.Normal);
        compare(toggle.tooltip, "Hide password");
        compare(toggle.icon, 0xE5F5);
        compare(editor.text, "hunter2hunter2");
        mouseClick(toggle);
        compare(editor.echoMode, TextInput.Password);
    }

    function test_french() {
        SignInRig.setFrench(true);
        const page = testCase.openPage(1280);
        compare(findChild(page, "login-submit").label, "Se connecter");
        compare(findChild(page, "login-guest").label, "Rejoindre une réunion sans compte");
        compare(findChild(findChild(page, "login-email"), "hint").text, "prenom.nom@exemple.fr");
        compare(findChild(page, "login-password-visibility").tooltip, "Afficher le mot de passe");
        testCase.fill(page, "bo@quenorvesk.test", testCase.password);
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page,
            "Saisissez le code de vérification de votre application d'authentification.", true);
        compare(findChild(findChild(page, "login-totp"), "hint").text, "6 chiffres");
        // The notice follows a change of language at once.
        SignInRig.setFrench(false);
        compare(testCase.noticeText(page).text, "Enter the verification code from your authenticator app.");
    }

    function test_guestJoin() {
        const page = testCase.openPage(600);
        mouseClick(findChild(page, "login-guest"));
        tryCompare(SignInRig, "location", "/join");
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                rows.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return rows;
    }

    // For people to look at: the page as it opens, and during the code step after a wrong code.
    function test_screenshots(data) {
        SignInRig.setDark(data.dark);
        const page = testCase.openPage(data.width);
        const name = "sign-in-" + data.width + (data.dark ? "-dark" : "-light");
        verify(SignInRig.saveScreenshot(page, name) !== "");
        testCase.fill(page, "bo@quenorvesk.test", testCase.password);
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "Enter the verification code from your authenticator app.", true);
        testCase.typeInto(page, "login-totp", "654321");
        keyClick(Qt.Key_Return);
        testCase.expectNotice(page, "Incorrect or expired verification code.", false);
        waitForRendering(page);
        verify(SignInRig.saveScreenshot(page, name + "-code") !== "");
    }
}
