import QtQuick
import QtTest
import Vesk.App
import Vesk.Chat
import Vesk.ChatScreensTest
import Vesk.Design

// A message's text and its link preview over the container signed in as Ada on the stand-in's
// sample chat: formatting in both palettes, link taps through a test browser, addresses and
// refused links copied with the page told, selection copy by keyboard and menu, code boxes on
// the view's own layout, custom emojis from the service, and preview cards for a known and an
// unknown address.
TestCase {
    id: testCase

    name: "MessageText"
    when: windowShown
    visible: true
    width: 900
    height: 800

    readonly property string knownLink: "https://handbook.quenorvesk.test/onboarding"

    Component {
        id: sheetComponent

        Rectangle {
            id: sheet

            property alias column: column

            color: FluentTheme.colors.background1

            Column {
                id: column

                x: 16
                y: 16
                width: sheet.width - 32
                spacing: 12
            }
        }
    }

    Component {
        id: textComponent

        MessageText {}
    }

    Component {
        id: cardComponent

        LinkPreviewCard {}
    }

    Component {
        id: emojisComponent

        CustomEmojiLookup {}
    }

    Component {
        id: probeComponent

        LinkOpenerProbe {}
    }

    // Records what the text tells its page.
    Component {
        id: pageComponent

        QtObject {
            property var told: []

            function toast(text, milliseconds) {
                told = told.concat([text + "/" + milliseconds]);
            }
        }
    }

    function init() {
        ChatScreensRig.reset();
        ChatScreensRig.setClipboardText("");
    }

    function sheet(width) {
        return createTemporaryObject(sheetComponent, testCase, {width: width, height: testCase.height});
    }

    function text(parent, properties) {
        const item = createTemporaryObject(textComponent, parent, properties);
        verify(item !== null);
        item.width = parent.width;
        return item;
    }

    function editorOf(item) {
        return findChild(item, "message-text-editor");
    }

    // Clicks the middle of the shown character at `position` of the text.
    function clickAt(item, position, button) {
        const editor = testCase.editorOf(item);
        const rect = editor.positionToRectangle(position);
        const next = editor.positionToRectangle(position + 1);
        mouseClick(editor, (rect.x + next.x) / 2, rect.y + rect.height / 2, button === undefined ? Qt.LeftButton : button);
    }

    function test_looks_data() {
        return [
            {tag: "light", dark: false, width: 600},
            {tag: "dark", dark: true, width: 600},
            {tag: "narrow-dark", dark: true, width: 240},
        ];
    }

    function test_looks(data) {
        ChatScreensRig.setDark(data.dark);
        const emojis = createTemporaryObject(emojisComponent, testCase, {repository: AppScope.chatRepository});
        tryCompare(emojis, "count", 3, 5000);
        const page = testCase.sheet(data.width);
        const parent = page.column;
        testCase.text(parent, {messageText: "**Bold**, *italic*, ~~struck through~~ and `inline code` in one line."});
        const code = testCase.text(parent, {messageText: "Run `scripts/build --target tst_x` then:\n```\nctest -R tst_x\n  --output-on-failure\n```\nand `done`."});
        testCase.text(parent, {messageText: "Read " + testCase.knownLink + ", write to mailto:ada@quenorvesk.test or www.quenorvesk.test."});
        const shipped = testCase.text(parent, {messageText: "Shipped :shipit: :party_parrot: (:unknown_code:) :lgtm:", emojis: emojis});
        testCase.text(parent, {messageText: "Café CRÈME au café, s'il vous plaît", searchTerm: "cafe"});
        const cut = testCase.text(parent, {messageText: "A long text that is cut after two lines because the search result list only has room for so much of it, whatever else the message says after that, and it says a lot more after that.", maxLines: 2, searchTerm: "search"});
        const card = createTemporaryObject(cardComponent, parent, {url: testCase.knownLink, maxWidth: Math.min(420, parent.width)});
        tryVerify(() => card.shown, 5000);
        // One box per line a code run takes: four when nothing wraps, more on a narrow window.
        const boxes = findChild(code, "message-text-code-boxes");
        tryVerify(() => data.width > 400 ? boxes.boxCount === 4 : boxes.boxCount > 4, 5000);
        // Each picture, once fetched, takes its code's place in the view's document.
        tryVerify(() => shipped.layout.html.split("src=\"vesk-emoji:").length === 4, 5000);
        compare(shipped.layout.shownText, "Shipped :shipit: :party_parrot: (:unknown_code:) :lgtm:");
        // The cut text shows two of its lines, however many the width makes.
        const cutEditor = testCase.editorOf(cut);
        tryVerify(() => cutEditor.lineCount > 2 && cut.clip, 5000);
        const third = cutEditor.positionToRectangle(cutEditor.positionAt(1, cutEditor.contentHeight - 1));
        verify(cut.height > 0 && cut.height <= third.y + 1, cut.height + " > " + third.y);
        verify(card.width <= Math.min(420, parent.width));
        ChatScreensRig.renderFrame(page);
        ChatScreensRig.saveScreenshot(page, "message-text-" + data.tag);
    }

    function test_linkTapOpensThroughTheOpener() {
        const probe = createTemporaryObject(probeComponent, testCase);
        const page = createTemporaryObject(pageComponent, testCase);
        const item = testCase.text(testCase.sheet(600).column, {messageText: "see " + testCase.knownLink + " now", page: page});
        ChatScreensRig.renderFrame(item);
        testCase.clickAt(item, 10);
        tryCompare(probe, "opened", [testCase.knownLink]);
        compare(page.told, []);
        compare(ChatScreensRig.clipboardText(), "");
    }

    function test_linksTheBrowserCannotTakeAreCopied_data() {
        return [
            {tag: "www link", text: "go www.quenorvesk.test now", at: 5, accept: true, copied: "www.quenorvesk.test", opened: []},
            {tag: "refused by the system", text: "go https://x.test/a now", at: 5, accept: false, copied: "https://x.test/a",
             opened: ["https://x.test/a"]},
            {tag: "address", text: "mail ada@quenorvesk.test now", at: 7, accept: true, copied: "ada@quenorvesk.test", opened: []},
            {tag: "address in French", text: "mail ada@quenorvesk.test now", at: 7, accept: true, copied: "ada@quenorvesk.test",
             opened: [], french: true},
        ];
    }

    function test_linksTheBrowserCannotTakeAreCopied(data) {
        ChatScreensRig.setFrench(data.french === true);
        const probe = createTemporaryObject(probeComponent, testCase, {accept: data.accept});
        const page = createTemporaryObject(pageComponent, testCase);
        const item = testCase.text(testCase.sheet(600).column, {messageText: data.text, page: page});
        ChatScreensRig.renderFrame(item);
        testCase.clickAt(item, data.at);
        tryCompare(page, "told", [data.french === true ? "Lien copié/2000" : "Link copied/2000"]);
        compare(ChatScreensRig.clipboardText(), data.copied);
        compare(probe.opened, data.opened);
    }

    function test_selectionCopies() {
        const emojis = createTemporaryObject(emojisComponent, testCase, {repository: AppScope.chatRepository});
        tryCompare(emojis, "count", 3, 5000);
        const item = testCase.text(testCase.sheet(600).column, {messageText: "**Ship** it :shipit: today", emojis: emojis});
        const editor = testCase.editorOf(item);
        // The picture takes its code's place once the emojis reached the text (one character).
        tryVerify(() => editor.length === "Ship it ? today".length, 5000, "the emoji's picture is in the text");
        ChatScreensRig.renderFrame(item);
        // A drag over the text selects it; Ctrl+C copies what it reads, the picture as its code.
        const start = editor.positionToRectangle(0);
        const end = editor.positionToRectangle(9);
        mouseDrag(editor, start.x + 1, start.y + start.height / 2, end.x - start.x - 1, 0);
        tryVerify(() => editor.selectionStart === 0 && editor.selectionEnd >= 8);
        editor.select(0, 9);
        keyClick(Qt.Key_C, Qt.ControlModifier);
        compare(ChatScreensRig.clipboardText(), "Ship it :shipit:");

        // The menu: "Copy" for the selection, then "Select all" and the whole text.
        testCase.clickAt(item, 2, Qt.RightButton);
        const menu = findChild(item, "message-text-menu");
        tryVerify(() => menu.opened);
        compare(findChild(menu, "message-text-menu-copy-link").visible, false);
        ChatScreensRig.setClipboardText("");
        mouseClick(findChild(menu, "message-text-menu-copy"));
        tryVerify(() => !menu.visible);
        compare(ChatScreensRig.clipboardText(), "Ship it :shipit:");
        testCase.clickAt(item, 2, Qt.RightButton);
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "message-text-menu-select-all"));
        tryVerify(() => !menu.visible);
        compare(editor.selectedText.length, editor.length);
        keyClick(Qt.Key_C, Qt.ControlModifier);
        compare(ChatScreensRig.clipboardText(), "Ship it :shipit: today");

        // From the keyboard alone: Shift+F10 opens the same menu.
        ChatScreensRig.setClipboardText("");
        keyClick(Qt.Key_F10, Qt.ShiftModifier);
        tryVerify(() => menu.opened);
        mouseClick(findChild(menu, "message-text-menu-copy"));
        tryVerify(() => !menu.visible);
        compare(ChatScreensRig.clipboardText(), "Ship it :shipit: today");
    }

    function test_menuOnALink_data() {
        return [
            {tag: "link", text: "see https://x.test/a now", entry: "message-text-menu-copy-link", copied: "https://x.test/a", opened: []},
            {tag: "open", text: "see https://x.test/a now", entry: "message-text-menu-open-link", copied: "", opened: ["https://x.test/a"]},
            {tag: "address", text: "see mailto:a@x.test now", entry: "message-text-menu-copy-link", copied: "mailto:a@x.test", opened: []},
        ];
    }

    function test_menuOnALink(data) {
        const probe = createTemporaryObject(probeComponent, testCase);
        const item = testCase.text(testCase.sheet(600).column, {messageText: data.text});
        ChatScreensRig.renderFrame(item);
        testCase.clickAt(item, 6, Qt.RightButton);
        const menu = findChild(item, "message-text-menu");
        tryVerify(() => menu.opened);
        compare(findChild(menu, "message-text-menu-open-link").visible, data.tag !== "address");
        compare(findChild(menu, "message-text-menu-copy-link").label, data.tag === "address" ? "Copy address" : "Copy link");
        mouseClick(findChild(menu, data.entry));
        tryVerify(() => !menu.visible);
        compare(ChatScreensRig.clipboardText(), data.copied);
        compare(probe.opened, data.opened);
    }

    function test_previewCards() {
        const probe = createTemporaryObject(probeComponent, testCase);
        const column = testCase.sheet(600).column;
        const known = createTemporaryObject(cardComponent, column, {url: testCase.knownLink, maxWidth: 400});
        const unknown = createTemporaryObject(cardComponent, column, {url: "https://nowhere.quenorvesk.test/x", maxWidth: 400});
        tryVerify(() => known.shown, 5000);
        compare(findChild(known, "link-preview-title").text, "Onboarding");
        const picture = findChild(known, "link-preview-image");
        tryVerify(() => picture.loaded && picture.visible, 5000);
        compare(findChild(known, "link-preview-site").text, "QuenorVesk Handbook");
        verify(known.width <= 400 && known.height > 0);
        tryVerify(() => !unknown.loader.loading, 5000);
        verify(!unknown.shown);
        compare(unknown.implicitHeight, 0);

        const card = findChild(known, "link-preview-" + testCase.knownLink);
        verify(card !== null);
        compare(card.semanticLabel, "Onboarding");
        mouseClick(card);
        tryCompare(probe, "opened", [testCase.knownLink]);

        // Another link: the card never shows the old preview under it (the new one may already
        // be cached: the sample chat shows that link too), then shows the new preview.
        known.url = "https://design.quenorvesk.test/boards/rail-v3";
        verify(!known.shown || findChild(known, "link-preview-title").text === "Rail v3: all states");
        tryVerify(() => known.shown, 5000);
        compare(findChild(known, "link-preview-title").text, "Rail v3: all states");
        compare(findChild(known, "link-preview-description").visible, false);
    }
}
