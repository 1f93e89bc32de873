pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A labelled text field, single-line or multi-line. The caller holds the text: it reads and
// writes `text`, and hears each edit through `changeAction(text)` and Enter through
// `submitAction(text)`. In a multi-line field with a submitAction, Shift+Enter starts a new line,
// as in the chat composer; without one, Enter does. A line under the box shows where the keyboard
// focus is.
ColumnLayout {
    id: root

    property string label: ""
    property string hint: ""
    // What assistive technologies call the field: its label, even one the caller shows above it
    // (a field header with an information sign); else the hint.
    property string accessibleLabel: root.label !== "" ? root.label : root.hint
    property string text: ""
    property var changeAction: null
    property var submitAction: null
    property bool required: false
    property int maxLines: 1
    property int minLines: 1
    // A FluentIconButton shown at the right end inside the field.
    property Item trailing: null
    property bool autofocus: false
    // The kind of text: Qt.ImhEmailCharactersOnly, Qt.ImhDigitsOnly, ...; multi-line when
    // nothing is given and maxLines is above 1.
    property int inputMethodHints: root.multiLine ? Qt.ImhMultiLine : Qt.ImhNone
    property bool obscureText: false

    readonly property bool multiLine: root.maxLines > 1
    // The text element itself: the multi-line one sits in a scroller that must not take the focus.
    property Item editorItem: null
    readonly property bool editing: root.editorItem !== null && root.editorItem.activeFocus

    function edited(value) {
        root.text = value;
        if (root.changeAction !== null)
            root.changeAction.call(null, value);
    }

    // Enter in the multi-line editor: taken for submitAction unless Shift is held.
    function multiLineEnter(event) {
        event.accepted = root.submitAction !== null && !(event.modifiers & Qt.ShiftModifier);
        if (event.accepted && !event.isAutoRepeat)
            root.submitAction.call(null, root.text);
    }

    // Moves the keyboard from the multi-line editor to the next (or previous) stop of the walk.
    function leaveEditor(editor, forward) {
        const next = editor.nextItemInFocusChain(forward);
        if (next !== null && next !== editor)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function focusEditor() {
        if (root.editorItem !== null)
            root.editorItem.forceActiveFocus();
    }

    spacing: 0
    Component.onCompleted: if (root.autofocus) root.focusEditor()
    onEditorItemChanged: if (root.autofocus) root.focusEditor()
    onEditingChanged: if (root.editing && root.obscureText) FluentAccessibility.announceFocus(hiddenEntryFace.item)

    FluentFieldLabel {
        visible: root.label !== ""
        text: root.label
        required: root.required
    }

    Rectangle {
        objectName: "fieldBox"
        Layout.fillWidth: true
        implicitWidth: 240
        implicitHeight: root.multiLine ? editor.implicitHeight : Math.max(32, editor.implicitHeight)
        color: root.enabled ? FluentTheme.colors.background1 : FluentTheme.colors.background3
        border.width: 1
        border.color: root.enabled ? FluentTheme.colors.stroke1 : FluentTheme.colors.strokeDisabled
        radius: 6
        clip: true

        // What assistive technologies read of a hidden entry, which keeps its text from them.
        FluentLoader {
            id: hiddenEntryFace

            objectName: "hiddenEntryFace"
            anchors.fill: parent
            fill: true
            active: root.obscureText && FluentAccessibility.active
            component: Item {
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessibleLabel
                Accessible.editable: root.enabled
                Accessible.focusable: true
                Accessible.focused: root.editing
                onActiveFocusChanged: if (activeFocus) root.focusEditor()
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 6

            FluentLoader {
                id: editor

                Layout.fillWidth: true
                Layout.alignment: root.multiLine ? Qt.AlignTop : Qt.AlignVCenter
                fill: true
                component: root.multiLine ? multiLineEditor : singleLineEditor
            }

            FluentSlot {
                visible: root.trailing !== null
                Layout.alignment: root.multiLine ? Qt.AlignTop : Qt.AlignVCenter
                item: root.trailing
            }
        }

        // Thin and grey without the keyboard focus, thick and brand-coloured with it.
        Rectangle {
            objectName: "focusLine"
            anchors.bottom: parent.bottom
            width: parent.width
            height: root.editing ? 2 : 1
            color: root.editing ? FluentTheme.colors.brandStroke1
                : root.enabled ? FluentTheme.colors.strokeAccessible : FluentTheme.colors.strokeDisabled

            Behavior on height {
                NumberAnimation { duration: 150 }
            }
            Behavior on color {
                ColorAnimation { duration: 150 }
            }
        }
    }

    Component {
        id: singleLineEditor

        FluentLineEdit {
            id: line

            objectName: "editor"
            focus: true
            Component.onCompleted: root.editorItem = line
            Component.onDestruction: if (root.editorItem === line) root.editorItem = null
            text: root.text
            hint: root.hint
            label: root.label
            Accessible.name: root.accessibleLabel
            leftPadding: 2
            rightPadding: 2
            topPadding: 5
            bottomPadding: 7
            echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: root.inputMethodHints
            onTextEdited: root.edited(text)
            onAccepted: if (root.submitAction !== null) root.submitAction.call(null, text)
        }
    }

    Component {
        id: multiLineEditor

        Flickable {
            id: scroller

            // The editor's own line height (the font's), the unit of minLines and maxLines.
            readonly property real lineHeight: Math.max(1, edit.contentHeight) / Math.max(1, edit.lineCount)
            readonly property int shownLines: Math.max(root.minLines, Math.min(root.maxLines, edit.lineCount))

            implicitHeight: scroller.shownLines * scroller.lineHeight + 16
            contentWidth: width
            contentHeight: edit.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: edit

                objectName: "editor"
                focus: true
                activeFocusOnTab: true
                width: scroller.width
                Component.onCompleted: root.editorItem = edit
                Component.onDestruction: if (root.editorItem === edit) root.editorItem = null
                text: root.text
                font: FluentTypography.body1.font
                color: FluentTheme.colors.foreground1
                selectionColor: FluentTheme.input.selectionColor
                selectedTextColor: FluentTheme.colors.foreground1
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                leftPadding: 2
                rightPadding: 2
                topPadding: 8
                bottomPadding: 8
                inputMethodHints: root.inputMethodHints
                Accessible.role: Accessible.EditableText
                Accessible.name: root.accessibleLabel
                Accessible.editable: true
                Accessible.multiLine: true
                onTextChanged: if (text !== root.text) root.edited(text)
                Keys.onReturnPressed: event => root.multiLineEnter(event)
                Keys.onEnterPressed: event => root.multiLineEnter(event)
                // The field is one stop of the keyboard's walk: Tab leaves it, never typing a tab.
                Keys.onTabPressed: root.leaveEditor(edit, true)
                Keys.onBacktabPressed: root.leaveEditor(edit, false)
                // Keeps the cursor in view.
                onCursorRectangleChanged: scroller.contentY = Math.max(0, Math.min(Math.max(scroller.contentY,
                    cursorRectangle.y + cursorRectangle.height + 8 - scroller.height), cursorRectangle.y))

                FluentText {
                    x: parent.leftPadding
                    y: parent.topPadding
                    visible: parent.text === ""
                    text: root.hint
                    textStyle: FluentTheme.input.hintStyle
                    color: FluentTheme.input.hintColor
                }
            }

            // Below shorter text the box still takes a click: it puts the cursor at the end.
            MouseArea {
                y: edit.implicitHeight
                width: scroller.width
                height: Math.max(0, scroller.height - edit.implicitHeight)
                cursorShape: Qt.IBeamCursor
                onClicked: {
                    edit.forceActiveFocus();
                    edit.cursorPosition = edit.length;
                }
            }
        }
    }
}
