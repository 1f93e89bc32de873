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

    readonly property alias layout: textLayout
    readonly property bool selectable: root.maxLines <= 0
    readonly property string selectedText: root.selectable ? editor.selectedText : ""
    readonly property bool menuShown: menu.object !== null && (menu.object as MessageTextMenu).visible

    function copySelection() {
        textLayout.copy(editor.selectionStart !== editor.selectionEnd
            ? textLayout.textBetween(editor.selectionStart, editor.selectionEnd) : textLayout.shownText);
    }

    // The context menu at `position` in the text, over `link` ("" when none).
    function openMenu(position, link) {
        menu.active = true;
        (menu.object as MessageTextMenu).openAt(editor, position, link);
    }

    implicitWidth: editor.implicitWidth
    implicitHeight: root.selectable ? editor.implicitHeight : overlay.cutHeight
    clip: overlay.cut

    MessageTextLayout {
        id: textLayout

        text: root.messageText
        searchTerm: root.searchTerm
        emojis: root.emojis
        document: editor.textDocument
        linkColor: FluentTheme.colors.linkForeground
        highlightColor: FluentTheme.colors.brandBackground2
        emojiSize: 1.4 * (root.textStyle.size > 0 ? root.textStyle.size : 14)
        onCopiedOnTap: if (root.page !== null) root.page.toast(L10n.french ? "Lien copié" : "Link copied", 2000)
    }

    MessageTextOverlay {
        id: overlay

        objectName: "message-text-code-boxes"
        anchors.fill: editor
        document: editor.textDocument
        spans: textLayout.codeSpans
        maxLines: Math.max(0, root.maxLines)
        fill: FluentTheme.colors.background3
        stroke: FluentTheme.colors.stroke2
    }

    TextEdit {
        id: editor

        objectName: "message-text-editor"
        width: root.width
        text: textLayout.html
        textFormat: TextEdit.RichText
        readOnly: true
        selectByMouse: root.selectable
        // Kept while the context menu has the keyboard; dropped when anything else takes it.
        persistentSelection: true
        wrapMode: TextEdit.Wrap
        font: root.textStyle.font
        color: root.color
        selectionColor: FluentTheme.colors.brandBackground
        selectedTextColor: FluentTheme.colors.foregroundOnBrand
        activeFocusOnTab: false
        onLinkActivated: (link) => textLayout.activate(link)
        onActiveFocusChanged: if (!activeFocus && !root.menuShown) editor.deselect()
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Copy)) {
                root.copySelection();
                event.accepted = true;
            } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                const at = editor.positionToRectangle(editor.selectionEnd);
                root.openMenu(Qt.point(at.x, at.y + at.height), "");
                event.accepted = true;
            }
        }

        HoverHandler {
            cursorShape: editor.hoveredLink !== "" ? Qt.PointingHandCursor
                : root.selectable ? Qt.IBeamCursor : Qt.ArrowCursor
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            enabled: root.selectable
            onTapped: (point) => root.openMenu(point.position, editor.linkAt(point.position.x, point.position.y))
        }
    }

    // Made the first time it opens: a list shows many texts and opens few of their menus.
    FluentLoader {
        id: menu

        active: false
        component: MessageTextMenu {
            layout: textLayout
            copySelectionAction: () => root.copySelection()
            selectAllAction: () => {
                editor.forceActiveFocus();
                editor.selectAll();
            }
            hasSelection: editor.selectionStart !== editor.selectionEnd
        }
    }
}
