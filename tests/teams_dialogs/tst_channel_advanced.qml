import QtQuick
import QtQuick.Templates as T
import QtTest
import Vesk.App
import Vesk.Design
import Vesk.Teams
import Vesk.TeamsDialogsTest

// The advanced panel inside the channel settings of "Roadmap", which Ada owns: the permission
// mask it sends, the values it keeps shown after a change the service took, passwords,
// invitation links and clearing the history.
TestCase {
    id: testCase

    readonly property string roadmap: "tc-product-roadmap"
    property var current: null

    name: "ChannelAdvanced"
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

            ChannelSettingsDialog {
                objectName: "settingsHost"
                actions: host.actions
            }
        }
    }

    function init() {
        TeamsDialogsRig.reset();
    }

    // Scrolls the dialog's body to `item` and clicks it. A frame first: the layouts place what
    // was just loaded (and the body takes its new height) when the window is next polished, and a
    // click aimed before that can fall beside the control or outside the window.
    function press(dialog, item) {
        verify(item !== null);
        verify(TeamsDialogsRig.renderFrame(dialog), "the dialog is laid out");
        const body = findChild(dialog, "dialogBody");
        const top = item.mapToItem(body.contentItem, 0, 0).y;
        if (top < body.contentY || top + item.height > body.contentY + body.height)
            body.contentY = Math.max(0, Math.min(top - 24, body.contentHeight - body.height));
        mouseClick(item);
    }

    function overlay() {
        return testCase.T.Overlay.overlay;
    }

    // Opens the settings and waits for the advanced panel's admin rows.
    function openPanel() {
        const host = createTemporaryObject(hostComponent, testCase);
        const settings = findChild(host, "settingsHost");
        settings.openFor(roadmap, "");
        tryVerify(() => settings.route !== null && settings.route.opened, 10000);
        const dialog = settings.route.contentItem.item;
        tryVerify(() => findChild(dialog, "channel-invite-create") !== null, 10000);
        // Laid out before anything is clicked.
        TeamsDialogsRig.renderFrame(dialog);
        return {settings: settings, dialog: dialog};
    }

    function control(opened, key) {
        return findChild(opened.dialog, key);
    }

    function settled() {
        tryVerify(() => TeamsDialogsRig.nothingInFlight(), 10000);
        verify(TeamsDialogsRig.roundTrip());
    }

    // Bit 0 goes with any permission and alone becomes 0; nothing above the eighth bit.
    function test_permission_mask_data() {
        return [
            {tag: "0, start a call on", loaded: 0, permission: "callStart", sent: 3},
            {tag: "3, start a call off", loaded: 3, permission: "callStart", sent: 0},
            {tag: "255, writing off", loaded: 255, permission: "chat", sent: 127},
            {tag: "129, joining on", loaded: 129, permission: "callJoin", sent: 133}
        ];
    }

    function test_permission_mask(data) {
        TeamsDialogsRig.setDefaultPermissions(roadmap, data.loaded);
        const opened = openPanel();
        const toggle = control(opened, "channel-perm-" + data.permission + "-switch");
        press(opened.dialog, toggle);
        tryVerify(() => TeamsDialogsRig.requestsTo("PUT", "/permissions/default") === 1);
        compare(TeamsDialogsRig.lastBody("PUT", "/permissions/default"), {permissions: data.sent});
        settled();
        compare(TeamsDialogsRig.defaultPermissionsOf(roadmap), data.sent);
    }

    // After a change the service took, the chosen listing, consent or waiting room stays shown
    // even when the reload that follows says otherwise.
    function test_chosen_values_stay_data() {
        return [
            {tag: "listing", key: "channel-listable-2", read: "/channels/:c/listable", answer: {listable: 0},
                write: "/listable",
                shown: () => control(testCase.current, "channel-listable-2").selected},
            {tag: "consent", key: "channel-consent-1", read: "/channels/:c/recording-consent",
                answer: {recordingConsent: 0}, write: "/recording-consent", shown: () => control(testCase.current, "channel-consent-1").selected},
            {tag: "waiting room", key: "channel-lobby-switch", read: "/channels/:c/lobby", answer: {state: 0},
                write: "/lobby",
                shown: () => control(testCase.current, "channel-lobby-switch").value}
        ];
    }

    function test_chosen_values_stay(data) {
        const opened = openPanel();
        testCase.current = opened;
        TeamsDialogsRig.answerNext("GET", data.read, data.answer, 0);
        const reads = TeamsDialogsRig.requestsTo("GET", data.write);
        press(opened.dialog, control(opened, data.key));
        tryVerify(() => TeamsDialogsRig.requestsTo("PUT", data.write) === 1);
        // The reload that follows reads another value.
        tryVerify(() => TeamsDialogsRig.requestsTo("GET", data.write) > reads);
        settled();
        verify(data.shown());
    }

    // An empty password, Cancel and the close button send nothing; spaces are sent as typed;
    // Enter in the field saves.
    function test_password_data() {
        return [
            {tag: "empty", typed: "", how: "save", sent: null},
            {tag: "cancel", typed: "hunter2", how: "cancel", sent: null},
            {tag: "close", typed: "hunter2", how: "close", sent: null},
            {tag: "spaces", typed: "   ", how: "save", sent: "   "},
            {tag: "enter", typed: "s3cret", how: "enter", sent: "s3cret"}
        ];
    }

    function test_password(data) {
        const opened = openPanel();
        press(opened.dialog, control(opened, "channel-password-set"));
        tryVerify(() => findChild(opened.dialog, "channel-password-dialog") !== null
                  && findChild(opened.dialog, "channel-password-dialog").opened);
        const field = findChild(overlay(), "channel-password-field");
        tryVerify(() => field.editing);
        for (const ch of data.typed)
            keyClick(ch === " " ? Qt.Key_Space : ch);
        if (data.how === "save")
            mouseClick(findChild(overlay(), "channel-password-save"));
        else if (data.how === "cancel")
            mouseClick(findChild(overlay(), "channel-password-cancel"));
        else if (data.how === "enter")
            keyClick(Qt.Key_Return);
        else
            mouseClick(findChild(findChild(overlay(), "channel-password-card"), "dialogClose"));
        tryVerify(() => findChild(overlay(), "channel-password-field") === null
                  || !findChild(overlay(), "channel-password-field").visible);
        if (data.sent !== null)
            tryVerify(() => TeamsDialogsRig.requestsTo("PUT", "/password") === 1);
        settled();
        compare(TeamsDialogsRig.requestsTo("PUT", "/password"), data.sent === null ? 0 : 1);
        if (data.sent !== null)
            compare(TeamsDialogsRig.lastBody("PUT", "/password"), {password: data.sent});
        // The stand-in, as the service, takes no password of blanks.
        if (data.sent !== null && data.sent.trim() !== "") {
            tryVerify(() => control(opened, "channel-password-clear") !== null
                      && control(opened, "channel-password-clear").visible);
        }
    }

    // The sample link shows its uses; a new link shows its address with a copy button, and
    // revoking it removes the address, while revoking another keeps it.
    function test_invite_links() {
        const opened = openPanel();
        const sample = control(opened, "channel-invite-inv-roadmap");
        compare(findChild(sample, "uses").text, "Used 3 times");
        press(opened.dialog, control(opened, "channel-invite-create"));
        tryVerify(() => control(opened, "channel-invite-url") !== null && control(opened, "channel-invite-url").visible,
            10000);
        const url = control(opened, "channel-invite-url").text;
        verify(url.indexOf("/invite/tok") > 0, url);
        press(opened.dialog, control(opened, "channel-invite-copy"));
        compare(TeamsDialogsRig.clipboardText(), url);
        // The other link goes; the address stays.
        press(opened.dialog, control(opened, "channel-invite-revoke-inv-roadmap"));
        tryVerify(() => control(opened, "channel-invite-inv-roadmap") === null, 10000);
        verify(control(opened, "channel-invite-url").visible);
        // The new one goes, and its address with it.
        const revoke = findNewRevoke(opened.dialog);
        verify(revoke !== null);
        press(opened.dialog, revoke);
        tryVerify(() => !control(opened, "channel-invite-url").visible, 10000);
    }

    function findNewRevoke(item) {
        if (item.objectName && item.objectName.indexOf("channel-invite-revoke-") === 0)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNewRevoke(item.children[i]);
            if (found !== null)
                return found;
        }
        return null;
    }

    // Clearing asks first; its count is told by the language's rules.
    function test_clear_history_data() {
        return [
            {tag: "cancel", confirm: false, french: false, expected: ""},
            {tag: "three", confirm: true, french: false, expected: "3 messages deleted."},
            {tag: "three French", confirm: true, french: true, expected: "3 messages effacés."}
        ];
    }

    function test_clear_history(data) {
        TeamsDialogsRig.setFrench(data.french);
        const opened = openPanel();
        press(opened.dialog, control(opened, "channel-clear-history"));
        tryVerify(() => findChild(opened.dialog, "channel-clear-history-dialog") !== null
                  && findChild(opened.dialog, "channel-clear-history-dialog").opened);
        mouseClick(findChild(overlay(), data.confirm ? "channel-clear-history-confirm" : "channel-clear-history-cancel"));
        if (data.confirm)
            tryVerify(() => control(opened, "channel-clear-result").visible, 10000);
        settled();
        compare(TeamsDialogsRig.requestsTo("POST", "/clear-history"), data.confirm ? 1 : 0);
        const result = control(opened, "channel-clear-result");
        compare(result.visible, data.confirm);
        if (data.confirm)
            compare(result.text, data.expected);
    }

    function test_counted_texts_data() {
        return [
            {tag: "uses 0", what: "uses", locale: "en", count: 0, text: "Never used"},
            {tag: "uses 1", what: "uses", locale: "en", count: 1, text: "Used once"},
            {tag: "uses 3", what: "uses", locale: "en", count: 3, text: "Used 3 times"},
            {tag: "uses 1 fr", what: "uses", locale: "fr", count: 1, text: "Utilisé 1 fois"},
            {tag: "uses 3 fr", what: "uses", locale: "fr", count: 3, text: "Utilisé 3 fois"},
            {tag: "cleared 0", what: "cleared", locale: "en", count: 0, text: "No messages to delete."},
            {tag: "cleared 1", what: "cleared", locale: "en", count: 1, text: "1 message deleted."},
            {tag: "cleared 12", what: "cleared", locale: "en", count: 12, text: "12 messages deleted."},
            {tag: "cleared 0 fr", what: "cleared", locale: "fr", count: 0, text: "Aucun message à effacer."},
            {tag: "cleared 1 fr", what: "cleared", locale: "fr", count: 1, text: "1 message effacé."},
            {tag: "cleared 12 fr", what: "cleared", locale: "fr", count: 12, text: "12 messages effacés."},
            {tag: "team 0", what: "team", locale: "en", count: 0, text: "Team deleted."},
            {tag: "team 1", what: "team", locale: "en", count: 1, text: "Team deleted; 1 channel is now standalone."},
            {tag: "team 3", what: "team", locale: "en", count: 3, text: "Team deleted; 3 channels are now standalone."},
            {tag: "team 0 fr", what: "team", locale: "fr", count: 0, text: "Équipe supprimée."},
            {tag: "team 1 fr", what: "team", locale: "fr", count: 1,
                text: "Équipe supprimée ; 1 canal est devenu autonome."},
            {tag: "team 3 fr", what: "team", locale: "fr", count: 3,
                text: "Équipe supprimée ; 3 canaux sont devenus autonomes."}
        ];
    }

    function test_counted_texts(data) {
        const text = data.what === "uses" ? TeamsDialogTexts.inviteUses(data.locale, data.count)
            : data.what === "cleared" ? TeamsDialogTexts.historyCleared(data.locale, data.count)
            : TeamsDialogTexts.teamDeleted(data.locale, data.count);
        compare(text, data.text);
    }

    // A type that can be neither public nor private shows neither the switch nor the listing.
    function test_other_type_hides_visibility() {
        TeamsDialogsRig.answerNext("GET", "/channels/:c", {id: roadmap, type: "EVENT", name: "Roadmap"}, 0);
        const opened = openPanel();
        verify(control(opened, "channel-public") === null || !control(opened, "channel-public").visible);
        verify(control(opened, "channel-listable-0") === null || !control(opened, "channel-listable-0").visible);
        verify(control(opened, "channel-consent-0").visible);
    }
}
