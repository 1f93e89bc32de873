import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// A plain composer: a growing text field with a send button and, where the service schedules
// messages, a "Send later" button. With `sendOnEnter`, Enter sends and Shift+Enter starts a new
// line; otherwise only the button sends.
Item {
    id: root

    property bool sendOnEnter: true
    // Where "Send later" goes and its outcome is told (the page's toast); without them there is
    // no "Send later".
    property ChatScreenActions actions: null
    property var page: null
    property bool canSendLater: false
    // Called with the text to send (trimmed, at most 8000 characters).
    property var submitAction: null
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

    // "Send later" keeps the text until the service accepts it; a refusal leaves it (or puts it
    // back) and says so.
    Connections {
        target: root.actions

        function onScheduled(accepted, text) {
            if (accepted) {
                if (root.outgoing === text)
                    editor.clear();
                root.page.toast(L10n.french ? "Message programmé pour dans 1 heure."
                                            : "Message scheduled for 1 hour from now.", 4000);
            } else {
                if (root.outgoing === "")
                    editor.text = text;
                root.page.toast(L10n.french ? "Impossible de programmer ce message."
                                            : "Could not schedule this message.", 4000);
            }
        }
    }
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
                visible: root.canSendLater && root.actions !== null
                icon: 0xF69C
                tooltip: L10n.french ? "Envoyer plus tard" : "Send later"
                pressAction: root.outgoing !== "" && root.actions !== null
                    ? () => root.actions.scheduleLater(root.outgoing) : null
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
