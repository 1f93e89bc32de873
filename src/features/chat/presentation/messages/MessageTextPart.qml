pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Chat
import Vesk.Design

// One part of a message's formatted text in a text edit of its own (a long text is shown in
// several, see MessageTextLayout): the rich text, the code boxes drawn under it from the
// edit's own layout, selection, and the keys and clicks that copy or open the menu, which the
// whole text handles (`copyAction`, `menuAction`).
Item {
    id: root

    // The whole text, for the first part; the first part's layout and this part's number for
    // the others.
    property string messageText: ""
    property MessageTextLayout source: null
    property int part: 0
    property string searchTerm: ""
    property int maxLines: 0
    property CustomEmojiLookup emojis: null
    property fluentTextStyle textStyle: FluentTypography.body1
    property color color: FluentTheme.colors.foreground1
    // Called with this part (Ctrl+C), and with this part, a position in it and the link there.
    property var copyAction: null
    property var menuAction: null
    // The menu is open over this part: its selection stays while the menu has the keyboard.
    property bool menuShown: false

    // A link or address went to the clipboard because of a tap.
    signal linkCopied()

    readonly property alias layout: textLayout
    readonly property alias editor: editor
    readonly property bool selectable: root.maxLines <= 0
    readonly property bool cut: overlay.cut
    readonly property real cutHeight: overlay.cutHeight
    // Has the keyboard or the menu: a long text keeps this part while it scrolls away.
    readonly property bool held: editor.activeFocus || root.menuShown

    implicitWidth: editor.implicitWidth
    implicitHeight: editor.implicitHeight

    MessageTextLayout {
        id: textLayout

        text: root.messageText
        source: root.source
        part: root.part
        searchTerm: root.searchTerm
        emojis: root.emojis
        document: editor.textDocument
        linkColor: FluentTheme.colors.linkForeground
        highlightColor: FluentTheme.colors.brandBackground2
        emojiSize: 1.4 * (root.textStyle.size > 0 ? root.textStyle.size : 14)
        onCopiedOnTap: root.linkCopied()
    }

    MessageTextOverlay {
        id: overlay

        objectName: "message-text-code-boxes"
        anchors.fill: editor
        document: editor.textDocument
        spans: textLayout.codeSpans
        maxLines: Math.max(0, root.maxLines)

        Repeater {
            model: overlay.boxes

            Rectangle {
                required property rect modelData

                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                radius: 3
                color: FluentTheme.colors.background3
                border.width: 1
                border.color: FluentTheme.colors.stroke2
            }
        }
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
                root.copyAction.call(null, root);
                event.accepted = true;
            } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                const at = editor.positionToRectangle(editor.selectionEnd);
                root.menuAction.call(null, root, Qt.point(at.x, at.y + at.height), "");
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
            onTapped: (point) => root.menuAction.call(null, root, point.position,
                editor.linkAt(point.position.x, point.position.y))
        }
    }
}
