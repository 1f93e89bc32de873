import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// The webhooks dialog of "Roadmap" (an active and a revoked webhook in the sample world):
// creation with its secret shown once, a failed creation that keeps the list, revocation,
// a list that cannot be read, and the secret gone with the dialog.
TestCase {
    id: testCase

    readonly property string roadmap: "tc-product-roadmap"

    name: "ChannelWebhooks"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent

        Item {
            id: host

            readonly property TeamsCubit cubit: AppScope.createTeamsCubit(host, "", 1280)
            readonly property TeamsDialogActions actions: AppScope.createTeamsDialogActions(host, host.cubit)

            anchors.fill: parent

            ChannelWebhooksDialog {
                objectName: "webhooksHost"
                actions: host.actions
            }
        }
    }

    function init() {
        TeamsDialogsRig.reset();
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
    }

    function open() {
        const host = createTemporaryObject(hostComponent, testCase);
        const webhooks = findChild(host, "webhooksHost");
        webhooks.openFor(roadmap);
        tryVerify(() => webhooks.route !== null && webhooks.route.opened, 10000);
        const dialog = webhooks.route.contentItem.item;
        verify(dialog !== null);
        return {host: host, webhooks: webhooks, dialog: dialog, session: webhooks.session};
    }

    function loaded(opened) {
        tryVerify(() => !opened.session.loading, 10000);
    }

    function type(opened, text) {
        const field = findChild(opened.dialog, "channel-webhooks-url");
        mouseClick(field);
        tryVerify(() => field.editing);
        keySequence(StandardKey.SelectAll);
        keyClick(Qt.Key_Delete);
        for (const ch of text)
            keyClick(ch === " " ? Qt.Key_Space : ch);
        compare(opened.session.address, text);
    }

    // The sample list at both widths, light and dark: the active one can be revoked, the
    // revoked one says so.
    function test_list_data() {
        const data = [];
        for (const width of [600, 1280]) {
            for (const dark of [false, true])
                data.push({tag: width + (dark ? " dark" : " light"), width: width, dark: dark});
        }
        return data;
    }

    function test_list(data) {
        TeamsDialogsRig.setDark(data.dark);
        testCase.Window.window.width = data.width;
        testCase.width = data.width;
        const opened = open();
        loaded(opened);
        compare(findChild(opened.dialog, "dialogTitle").text, "Channel webhooks");
        compare(opened.dialog.width, 520);
        const active = findChild(opened.dialog, "channel-webhook-wh-roadmap-ci");
        const revoked = findChild(opened.dialog, "channel-webhook-wh-roadmap-old");
        verify(findChild(active, "revoke").visible);
        verify(!findChild(active, "revoked").visible);
        verify(!findChild(revoked, "revoke").visible);
        compare(findChild(revoked, "revoked").text, "Revoked");
        verify(!findChild(opened.dialog, "channel-webhooks-secret").visible);
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "channel-webhooks-" + data.width
            + (data.dark ? "-dark" : "-light"));
    }

    // A blank address sends nothing; one with spaces around it is sent trimmed, shows its
    // secret once and joins the list; a later creation without a secret removes the box.
    function test_create_and_secret() {
        const opened = open();
        loaded(opened);
        type(opened, "   ");
        mouseClick(findChild(opened.dialog, "channel-webhooks-create"));
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.requestsTo("POST", "/webhooks"), 0);

        type(opened, " https://hooks.example.com/new ");
        keyClick(Qt.Key_Return);
        tryVerify(() => findChild(opened.dialog, "channel-webhooks-secret").visible, 10000);
        compare(TeamsDialogsRig.lastBody("POST", "/webhooks"),
            {targetUrl: "https://hooks.example.com/new", direction: "OUTBOUND", events: []});
        const secret = findChild(opened.dialog, "channel-webhooks-secret-text").text;
        verify(secret.length > 0);
        compare(opened.session.address, "");
        compare(findChild(opened.dialog, "channel-webhooks-url").text, "");
        tryCompare(opened.session.webhooks, "count", 3);
        mouseClick(findChild(opened.dialog, "channel-webhooks-copy"));
        compare(TeamsDialogsRig.clipboardText(), secret);
        TeamsDialogsRig.renderFrame(opened.dialog);
        TeamsDialogsRig.saveWindowScreenshot(opened.dialog, "channel-webhooks-secret-1280-light");

        TeamsDialogsRig.answerNext("POST", "/channels/:c/webhooks", {id: "wh-bare", targetUrl: "https://b.example"}, 0);
        type(opened, "https://b.example");
        mouseClick(findChild(opened.dialog, "channel-webhooks-create"));
        tryVerify(() => !findChild(opened.dialog, "channel-webhooks-secret").visible, 10000);
    }

    // A creation refused or never answered keeps the list that loaded, says so above it and
    // keeps the address; Create is disabled while a creation runs.
    function test_failed_creation_keeps_the_list_data() {
        return [{tag: "refused", drop: false}, {tag: "dropped", drop: true}];
    }

    function test_failed_creation_keeps_the_list(data) {
        const opened = open();
        loaded(opened);
        if (data.drop)
            TeamsDialogsRig.dropNext("POST", "/channels/:c/webhooks", 6);
        else
            TeamsDialogsRig.refuseNext("POST", "/channels/:c/webhooks", 403);
        type(opened, "https://x.example");
        const create = findChild(opened.dialog, "channel-webhooks-create");
        mouseClick(create);
        verify(opened.session.creating);
        verify(!create.enabled);
        tryVerify(() => opened.session.createFailed, 20000);
        verify(create.enabled);
        const failure = findChild(opened.dialog, "channel-webhooks-create-failed");
        verify(failure.visible);
        compare(failure.text, "The webhook could not be created.");
        verify(findChild(opened.dialog, "channel-webhook-wh-roadmap-ci").visible);
        verify(!findChild(opened.dialog, "channel-webhooks-state").visible);
        compare(opened.session.address, "https://x.example");
    }

    // Revoking the active webhook reloads it as revoked; a refused revocation changes nothing.
    function test_revoke_data() {
        return [{tag: "accepted", refuse: false}, {tag: "refused", refuse: true}];
    }

    function test_revoke(data) {
        const opened = open();
        loaded(opened);
        if (data.refuse)
            TeamsDialogsRig.refuseNext("DELETE", "/channels/:c/webhooks/:w", 403);
        const row = findChild(opened.dialog, "channel-webhook-wh-roadmap-ci");
        mouseClick(findChild(row, "revoke"));
        tryVerify(() => TeamsDialogsRig.requestsTo("DELETE", "/webhooks/wh-roadmap-ci") === 1);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        verify(TeamsDialogsRig.roundTrip());
        compare(TeamsDialogsRig.webhooksOf(roadmap)[0].active, data.refuse);
        tryVerify(() => !opened.session.loading);
        const after = findChild(opened.dialog, "channel-webhook-wh-roadmap-ci");
        compare(findChild(after, "revoke").visible, data.refuse);
        compare(findChild(after, "revoked").visible, !data.refuse);
    }

    // A list that cannot be read says so; an answer without a list is an empty list.
    function test_list_states_data() {
        return [
            {tag: "failed", refuse: true, text: "Could not load webhooks."},
            {tag: "no list", refuse: false, text: "No webhooks on this channel."}
        ];
    }

    function test_list_states(data) {
        if (data.refuse)
            TeamsDialogsRig.refuseNext("GET", "/channels/:c/webhooks", 500);
        else
            TeamsDialogsRig.answerNext("GET", "/channels/:c/webhooks", {}, 0);
        const opened = open();
        loaded(opened);
        compare(findChild(opened.dialog, "channel-webhooks-state").text, data.text);
    }

    // Closing ends the secret with the dialog; a creation answered after the dialog closed
    // reloads nothing and shows nothing when it opens again.
    function test_secret_gone_with_the_dialog() {
        const opened = open();
        loaded(opened);
        type(opened, "https://later.example");
        TeamsDialogsRig.slowAnswers(300);
        mouseClick(findChild(opened.dialog, "channel-webhooks-create"));
        tryVerify(() => TeamsDialogsRig.requestsTo("POST", "/webhooks") === 1);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !opened.webhooks.route.visible);
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        TeamsDialogsRig.slowAnswers(0);
        verify(TeamsDialogsRig.roundTrip());
        compare(opened.session.newSecret, "");
        compare(TeamsDialogsRig.requestsTo("GET", "/webhooks"), 1);
        opened.webhooks.openFor(roadmap);
        tryVerify(() => opened.webhooks.route.opened, 10000);
        const dialog = findChild(testCase.T.Overlay.overlay, "channel-webhooks-dialog");
        tryVerify(() => !opened.webhooks.session.loading, 10000);
        verify(!findChild(dialog, "channel-webhooks-secret").visible);
    }

    // French texts.
    function test_french() {
        TeamsDialogsRig.setFrench(true);
        const opened = open();
        loaded(opened);
        compare(findChild(opened.dialog, "dialogTitle").text, "Webhooks du canal");
        compare(findChild(findChild(opened.dialog, "channel-webhook-wh-roadmap-old"), "revoked").text, "Révoqué");
        compare(findChild(opened.dialog, "channel-webhooks-create").label, "Créer");
    }
}
