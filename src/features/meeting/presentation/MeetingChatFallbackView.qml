pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The small meeting chat: the meeting state's messages, and a field to write more unless the
// organiser closed the chat to the member. After a send the list shows its end once the new
// message is drawn.
ColumnLayout {
    id: root

    required property MeetingCubit cubit
    // The text being typed; discarded with the view.
    property string typed: ""
    property bool endWanted: false

    function send() {
        if (!fallback.send(root.typed))
            return;
        root.typed = "";
        input.text = "";
        root.endWanted = true;
    }

    objectName: "meeting-chat-fallback"
    spacing: 0

    MeetingChatFallback {
        id: fallback

        cubit: root.cubit
    }

    Connections {
        target: root.Window.window
        enabled: root.endWanted

        function onFrameSwapped() {
            root.endWanted = false;
            list.positionViewAtEnd();
        }
    }

    ListView {
        id: list

        objectName: "meeting-chat-messages"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        topMargin: 12
        bottomMargin: 12
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        model: fallback.messages
        Accessible.role: Accessible.List
        Accessible.name: L10n.french ? "Messages" : "Messages"

        delegate: MeetingChatMessage {
            x: 12
            width: list.width - 24
        }

        Basic.ScrollBar.vertical: FluentScrollBar {}
    }

    FluentDivider {
        Layout.fillWidth: true
    }

    FluentText {
        objectName: "meeting-chat-closed"
        visible: fallback.closed
        Layout.fillWidth: true
        Layout.margins: 12
        text: L10n.french ? "L'organisateur a désactivé les messages des participants."
                          : "The organizer turned off messages for participants."
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.foreground2
        wrapMode: Text.Wrap
    }

    RowLayout {
        visible: !fallback.closed
        Layout.fillWidth: true
        Layout.margins: 12
        spacing: 8

        FluentTextInput {
            id: input

            objectName: "meeting-chat-input"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            hint: L10n.french ? "Taper un message" : "Type a message"
            text: root.typed
            changeAction: text => root.typed = text
            submitAction: () => root.send()
        }

        FluentIconButton {
            objectName: "meeting-chat-send"
            appearance: FluentButtonAppearance.Primary
            icon: 0xF699
            tooltip: L10n.french ? "Envoyer" : "Send"
            pressAction: () => root.send()
        }
    }
}
