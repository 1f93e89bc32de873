import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// A plain composer: a growing text field with a send button and, where the service schedules
// messages, a "Send later" button. With `sendOnEnter`, Enter sends and Shift+Enter starts a new
// line; otherwise only the button sends.
Item {
    id: root

    property bool sendOnEnter: true
    property bool canSendLater: false
    // Called with the text to send (trimmed, at most 8000 characters).
    property var submitAction: null
    property var sendLaterAction: null
    // Called with the whole text after each edit.
    property var changeAction: null
    property real leftInset: 20
    property real topInset: 4
    property real rightInset: 20
    property real bottomInset: 12

    property alias text: editor.text
    readonly property string outgoing: editor.text.trim().substring(0, 8000)

    function send() {
        if (root.outgoing === "" || root.submitAction === null)
            return;
        root.submitAction.call(null, root.outgoing);
        editor.clear();
    }

    function focusEditor() {
        editor.forceActiveFocus();
    }

    objectName: "chat-composer"
    implicitHeight: box.implicitHeight + root.topInset + root.bottomInset
    Layout.fillWidth: true

    Rectangle {
        id: box

        x: root.leftInset
        y: root.topInset
        width: root.width - root.leftInset - root.rightInset
        implicitHeight: Math.max(40, Math.min(editor.implicitHeight, 160) + 12)
        radius: 6
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: editor.activeFocus ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.stroke1

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 6
            spacing: 4

            Basic.ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Basic.TextArea {
                    id: editor

                    objectName: "chat-composer-editor"
                    placeholderText: L10n.french ? "Tapez un message" : "Type a message"
                    placeholderTextColor: FluentTheme.colors.foreground3
                    color: FluentTheme.colors.foreground1
                    selectionColor: FluentTheme.colors.brandBackground
                    selectedTextColor: "#FFFFFFFF"
                    font: FluentTypography.body1.font
                    wrapMode: TextEdit.Wrap
                    background: null
                    onTextChanged: {
                        if (root.changeAction !== null)
                            root.changeAction.call(null, editor.text);
                    }
                    Keys.onReturnPressed: event => root.enter(event)
                    Keys.onEnterPressed: event => root.enter(event)
                }
            }

            FluentIconButton {
                objectName: "chat-composer-send-later"
                visible: root.canSendLater
                icon: 0xF69C
                tooltip: L10n.french ? "Envoyer plus tard" : "Send later"
                pressAction: root.outgoing !== "" && root.sendLaterAction !== null
                    ? () => root.sendLaterAction.call(null, root.outgoing) : null
            }

            FluentIconButton {
                objectName: "chat-composer-send"
                icon: 0xF699
                tooltip: L10n.french ? "Envoyer" : "Send"
                pressAction: root.outgoing !== "" ? () => root.send() : null
            }
        }
    }

    function enter(event) {
        if (root.sendOnEnter && !(event.modifiers & Qt.ShiftModifier)) {
            root.send();
            event.accepted = true;
        } else {
            event.accepted = false;
        }
    }
}
