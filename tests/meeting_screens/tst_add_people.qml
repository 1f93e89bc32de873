import QtQuick
import QtTest
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting
import Vesk.MeetingScreensTest

// The add-people dialog over the stand-in's directory, in a live call of Ada's conversation
// with Bo: suggestions for the latest text only, never the excluded or the chosen people, the
// addresses typed, what Add and Cancel hand on; the choice carried out with its one message;
// the invite-people dialog of a demonstration; screenshots.
TestCase {
    id: testCase

    readonly property string conversation: "dm-ada-bo"
    readonly property string searchPath: "/api/v1/users/search"
    property var accepted: []

    name: "AddPeople"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: dialogComponent

        AddPeopleDialog {
            onAccepted: choice => testCase.accepted.push(choice)
        }
    }

    Component {
        id: inviteComponent

        InvitePeopleDialog {
            onAccepted: people => testCase.accepted.push(people)
        }
    }

    Component {
        id: panelComponent

        ParticipantsPanel {}
    }

    SignalSpy {
        id: reports

        signalName: "notice"
    }

    function init() {
        testCase.Window.window.width = 1280;
        testCase.width = 1280;
        MeetingScreensRig.reset();
        testCase.accepted = [];
        reports.clear();
    }

    function joined() {
        const holder = MeetingScreensRig.liveMeeting(testCase.conversation, ["u-bo"]);
        holder.join();
        tryVerify(() => MeetingSceneRules.connected(holder.state), 15000);
        return holder;
    }

    function openDialog(holder, excluded) {
        const route = createTemporaryObject(dialogComponent, testCase, {cubit: holder});
        route.openFor(excluded);
        tryVerify(() => route.opened);
        return route;
    }

    function named(item, name) {
        const found = findChild(item, name);
        verify(found !== null, name);
        return found;
    }

    function shown(item, name) {
        const found = findChild(item, name);
        return found !== null && found.visible;
    }

    function session(route) {
        return testCase.named(route.contentItem, "meeting-add-people-session");
    }

    // Types `text` at the end of the picker's field.
    function type(route, text) {
        const entry = testCase.named(testCase.named(route.contentItem, "meeting-add-people-picker"), "pickerEntry");
        entry.forceActiveFocus();
        for (const character of text)
            keyClick(character === " " ? Qt.Key_Space : character);
    }

    function ids(people) {
        return people.map(person => person.id);
    }

    // The answer for "c", slower than the one for "cy", comes last and is dropped.
    function test_lateAnswerDropped() {
        const route = testCase.openDialog(testCase.joined(), ["u-ada"]);
        MeetingScreensRig.scriptReply("GET", testCase.searchPath, 200,
                                      [{id: "u-zed", firstName: "Zed", lastName: "Late", email: "zed@example.com"}], 800);
        testCase.type(route, "c");
        testCase.type(route, "y");
        const state = testCase.session(route);
        tryVerify(() => testCase.shown(route.contentItem, "suggestion-Cy Young"), 10000);
        tryCompare(state, "answered", 2, 10000);
        compare(testCase.ids(state.suggestions), ["u-cy"]);
        verify(findChild(route.contentItem, "suggestion-Zed Late") === null);
    }

    // A trimmed text already searched starts no search; the excluded and the chosen are never
    // offered.
    function test_suggestions() {
        const route = testCase.openDialog(testCase.joined(), ["u-ada", "u-bo"]);
        const state = testCase.session(route);
        testCase.type(route, " o");
        tryCompare(state, "answered", 1, 10000);
        compare(MeetingScreensRig.requestsTo("GET", "/users/search"), 1);
        const offered = testCase.ids(state.suggestions);
        verify(offered.length > 1, offered);
        verify(!offered.includes("u-bo") && !offered.includes("u-ada"), offered);
        testCase.type(route, " ");
        // A later search is the marker: the space started none of its own.
        testCase.type(route, "k");
        tryCompare(state, "answered", 2, 10000);
        compare(MeetingScreensRig.requestsTo("GET", "/users/search"), 2);

        keyClick(Qt.Key_Backspace);
        keyClick(Qt.Key_Backspace);
        tryCompare(state, "answered", 3, 10000);
        const first = state.suggestions[0].id;
        keyClick(Qt.Key_Return);
        compare(testCase.ids(state.selected), [first]);
        testCase.type(route, "o");
        tryCompare(state, "answered", 4, 10000);
        verify(!testCase.ids(state.suggestions).includes(first));
        verify(state.suggestions.length > 0);
    }

    function test_addresses_data() {
        return [
            {tag: "comma, semicolon and line break", text: " a@x.io,b@x.io;\nc@x.io ",
             emails: ["a@x.io", "b@x.io", "c@x.io"]},
            {tag: "only separators", text: "  ,; \n ", emails: []},
            {tag: "repeats kept", text: "a@x.io\na@x.io", emails: ["a@x.io", "a@x.io"]},
        ];
    }

    function test_addresses(data) {
        const route = testCase.openDialog(testCase.joined(), []);
        testCase.named(route.contentItem, "meeting-add-people-emails").edited(data.text);
        const add = testCase.named(route.contentItem, "meeting-add-people-add");
        compare(add.pressAction !== null, data.emails.length > 0);
        if (data.emails.length === 0)
            return;
        mouseClick(add);
        tryVerify(() => !route.visible);
        compare(testCase.accepted.length, 1);
        compare(testCase.accepted[0].emails, data.emails);
        compare(testCase.accepted[0].people.length, 0);
    }

    // A person and no address: the choice has the person and no address.
    function test_personWithoutAddress() {
        const route = testCase.openDialog(testCase.joined(), ["u-ada"]);
        verify(testCase.named(route.contentItem, "meeting-add-people-add").pressAction === null);
        testCase.type(route, "cy");
        tryVerify(() => testCase.shown(route.contentItem, "suggestion-Cy Young"), 10000);
        mouseClick(testCase.named(route.contentItem, "suggestion-Cy Young"));
        mouseClick(testCase.named(route.contentItem, "meeting-add-people-add"));
        tryVerify(() => !route.visible);
        compare(testCase.accepted.length, 1);
        compare(testCase.ids(testCase.accepted[0].people), ["u-cy"]);
        compare(testCase.accepted[0].emails, []);
    }

    function test_cancelHandsNothingOn() {
        const route = testCase.openDialog(testCase.joined(), []);
        testCase.named(route.contentItem, "meeting-add-people-emails").edited("a@x.io");
        mouseClick(testCase.named(route.contentItem, "meeting-add-people-cancel"));
        tryVerify(() => !route.visible);
        route.openFor([]);
        tryVerify(() => route.opened);
        compare(testCase.named(route.contentItem, "meeting-add-people-emails").text, "");
        mouseClick(testCase.named(route.contentItem, "dialogClose"));
        tryVerify(() => !route.visible);
        compare(testCase.accepted.length, 0);
        compare(MeetingScreensRig.requestsTo("POST", "/import-emails"), 0);
    }

    // What the dialog returned, carried out: one message for the whole run.
    function test_outcome_data() {
        const many = [];
        for (let i = 0; i < 501; ++i)
            many.push("p" + i + "@x.io");
        return [
            {tag: "first refused, second added", people: ["cy", "dee"], emails: "",
             replies: [[403], [201, {channelId: "dm-ada-bo", userId: "u-dee", role: "MEMBER"}]],
             message: "1 person added · Only a channel moderator can add people."},
            {tag: "invitations sent", people: [], emails: "a@x.io\nb@x.io;c@x.io", importReply: [200, {imported: 3}],
             message: "3 invitations sent"},
            {tag: "rate limited", people: [], emails: "a@x.io", importReply: [429],
             message: "Too many invitations sent. Try again in a minute."},
            {tag: "too many addresses", people: [], emails: many.join("\n"),
             message: "Too many addresses: at most 500 at a time."},
            {tag: "too many addresses, French", french: true, people: [], emails: many.join("\n"),
             message: "Trop d'adresses : 500 au plus par envoi."},
            {tag: "one added, one invited", people: ["cy"], emails: "a@x.io", replies: [[201, {}]],
             importReply: [200, {imported: 1}], message: "1 person added · 1 invitation sent"},
        ];
    }

    function test_outcome(data) {
        MeetingScreensRig.setFrench(data.french === true);
        const holder = testCase.joined();
        const panel = createTemporaryObject(panelComponent, testCase, {cubit: holder});
        reports.target = panel;
        const route = testCase.openDialog(holder, ["u-ada"]);
        route.accepted.connect(choice => panel.addPeople(choice.people, choice.emails));
        const names = {cy: "Cy Young", dee: "Dee Okafor"};
        for (const typed of data.people) {
            testCase.type(route, typed);
            tryVerify(() => testCase.shown(route.contentItem, "suggestion-" + names[typed]), 10000);
            mouseClick(testCase.named(route.contentItem, "suggestion-" + names[typed]));
        }
        if (data.emails !== "")
            testCase.named(route.contentItem, "meeting-add-people-emails").edited(data.emails);
        for (const reply of data.replies || [])
            MeetingScreensRig.scriptReply("POST", "/api/v1/channels/:c/members", reply[0], reply[1]);
        if (data.importReply !== undefined)
            MeetingScreensRig.scriptReply("POST", "/api/v1/channels/:c/import-emails", data.importReply[0],
                                          data.importReply[1]);
        mouseClick(testCase.named(route.contentItem, "meeting-add-people-add"));
        tryCompare(reports, "count", 1, 10000);
        compare(reports.signalArguments[0][0], data.message);
    }

    function test_inviteSomeone_data() {
        return [
            {tag: "alone", candidates: 0},
            {tag: "two colleagues", candidates: 2},
        ];
    }

    // Alone, the dialog says so and Add stays disabled; otherwise names are matched in any case.
    function test_inviteSomeone(data) {
        const route = createTemporaryObject(inviteComponent, testCase);
        route.openFor(MeetingScreensRig.colleagues(data.candidates));
        tryVerify(() => route.opened);
        compare(testCase.shown(route.contentItem, "meeting-invite-people-alone"), data.candidates === 0);
        compare(testCase.named(route.contentItem, "meeting-invite-people-alone").text, "You are alone for now");
        const add = testCase.named(route.contentItem, "meeting-invite-people-add");
        verify(add.pressAction === null);
        if (data.candidates === 0)
            return;
        const entry = testCase.named(testCase.named(route.contentItem, "meeting-invite-people-picker"), "pickerEntry");
        entry.forceActiveFocus();
        keyClick("Y");
        tryVerify(() => testCase.shown(route.contentItem, "suggestion-Cy Young"));
        verify(findChild(route.contentItem, "suggestion-Bo Marsh") === null);
        keyClick(Qt.Key_Return);
        mouseClick(add);
        tryVerify(() => !route.visible);
        compare(testCase.ids(testCase.accepted[0]), ["u-cy"]);
    }

    function test_screenshots_data() {
        const rows = [];
        for (const width of [400, 1280]) {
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
        const route = testCase.openDialog(testCase.joined(), ["u-ada"]);
        testCase.type(route, "cy");
        tryVerify(() => testCase.shown(route.contentItem, "suggestion-Cy Young"), 10000);
        keyClick(Qt.Key_Return);
        testCase.type(route, "o");
        tryVerify(() => testCase.session(route).suggestions.length > 0, 10000);
        testCase.named(route.contentItem, "meeting-add-people-emails").edited("guest@example.com");
        const card = testCase.named(route.contentItem, "meeting-add-people-card");
        tryVerify(() => route.opacity === 1);
        MeetingScreensRig.renderFrame(card);
        verify(MeetingScreensRig.saveWindowScreenshot(card, "add-people-" + data.tag) !== "");
        route.close();
        tryVerify(() => !route.visible);

        const invite = createTemporaryObject(inviteComponent, testCase);
        invite.openFor([]);
        tryVerify(() => invite.opened && invite.opacity === 1);
        const inviteCard = testCase.named(invite.contentItem, "meeting-invite-people-card");
        MeetingScreensRig.renderFrame(inviteCard);
        verify(MeetingScreensRig.saveWindowScreenshot(inviteCard, "invite-people-" + data.tag) !== "");
    }
}
