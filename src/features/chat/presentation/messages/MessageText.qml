pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// A message's formatted text: bold, italic, struck-through, inline code in boxes, links that open
// in the browser (or are copied when they cannot be), addresses that are copied, custom emojis
// as pictures and search matches highlighted. The text can be selected and copied (Ctrl+C or the
// context menu). With `maxLines` the text is cut after that many lines and cannot be selected.
// The code boxes and the cut follow the text edit's own layout (MessageTextOverlay).
// A long text stands in parts, one under the other, each selectable on its own: the first is
// made with the text, the others only near what the window shows of them, one per frame, so
// that showing a long message never holds the window up for long (MessageTextParts). "Copy"
// without a selection takes the whole text.
Item {
    id: root

    // The message text, untrimmed.
    property string messageText: ""
    // Text to highlight (a conversation search), or empty.
    property string searchTerm: ""
    // Lines shown before the text is cut; 0 for no limit.
    property int maxLines: 0
    // The workspace's custom emojis; without it emoji codes show as written.
    property CustomEmojiLookup emojis: null
    // Where "Link copied" is told (an object with `toast(text, milliseconds)`, the chat page).
    property var page: null
    property fluentTextStyle textStyle: FluentTypography.body1
    property color color: FluentTheme.colors.foreground1

    // The first part's layout: its `shownText` is the whole text.
    readonly property MessageTextLayout layout: first.layout
    readonly property bool selectable: root.maxLines <= 0
    readonly property bool menuShown: menu.object !== null && (menu.object as MessageTextMenu).visible
    // How many parts are made (the first, and the others near the view).
    readonly property int partsShown: 1 + (others.item !== null ? (others.item as MessageTextParts).madeCount : 0)
    // The first part, for the others' list.
    readonly property MessageTextPart firstPart: first
    // The part the menu was last opened over.
    property MessageTextPart menuPart: first

    // The part's selection, or the whole text when it has none.
    function copySelection(part) {
        const editor = part.editor;
        root.layout.copy(editor.selectionStart !== editor.selectionEnd
            ? part.layout.textBetween(editor.selectionStart, editor.selectionEnd) : root.layout.shownText);
    }

    // The context menu at `position` in `part`, over `link` ("" when none).
    function openMenu(part, position, link) {
        root.menuPart = part;
        menu.active = true;
        (menu.object as MessageTextMenu).openAt(part.editor, position, link);
    }

    function tellLinkCopied() {
        if (root.page !== null)
            root.page.toast(L10n.french ? "Lien copié" : "Link copied", 2000);
    }

    // A text long enough for more parts has lines as wide as any in its first part.
    implicitWidth: first.implicitWidth
    implicitHeight: root.selectable ? first.implicitHeight + others.implicitHeight : first.cutHeight
    // A cut text is cut in its first part: a long one has more lines there than any cut keeps.
    clip: first.cut

    MessageTextPart {
        id: first

        width: root.width
        messageText: root.messageText
        searchTerm: root.searchTerm
        maxLines: root.maxLines
        emojis: root.emojis
        textStyle: root.textStyle
        color: root.color
        copyAction: part => root.copySelection(part)
        menuAction: (part, position, link) => root.openMenu(part, position, link)
        menuShown: root.menuShown && root.menuPart === first
        onLinkCopied: root.tellLinkCopied()
    }

    // The parts after the first, made only for a text long enough to have them (most messages
    // are one part): from a file of their own, so a short text holds no parts' list, repeater
    // nor component.
    FluentLoader {
        id: others

        y: first.height
        width: root.width
        visible: root.selectable
        active: root.selectable && root.layout.partCount > 1
        source: "MessageTextMoreParts.qml"
        initialProperties: ({owner: root})
    }

    // Made from its file the first time it opens: a list shows many texts and opens few of
    // their menus, and none holds a component for it.
    FluentLoader {
        id: menu

        active: false
        source: "MessageTextContextMenu.qml"
        initialProperties: ({owner: root})
    }
}
