pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Chat
import Vesk.Core
import Vesk.Design
import Vesk.L10n

// The conversation page of the phone layout: back, avatar, title and status, the call
// buttons, then the messages, the write-block notice when there is one, and the composer (Enter
// starts a new line; the button sends).
Rectangle {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    property var conversation: null

    // The reply being written and going to a message, shared by the list and the composer.
    readonly property ChatThreadHost threadHost: messageList.host
    readonly property string conversationId: root.conversation !== null ? root.conversation.id : ""
    readonly property int writeBlock: root.cubit !== null ? root.cubit.state.selectedWriteBlock : -1
    readonly property string title: root.conversation === null ? ""
        : ChatTexts.conversationTitle(L10n.french, root.conversation)
    readonly property string status: {
        if (root.conversation === null)
            return "";
        const kind = root.conversation.kind;
        const people = root.conversation.participants;
        if (kind === Records.OneToOne || kind === Records.Bot)
            return people.length > 0 ? Presence.label(L10n.current, people[0].presence) : "";
        return people.length + (L10n.french ? " membres" : " members");
    }

    objectName: "mobile-chat-detail"
    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8

            FluentIconButton {
                objectName: "mobile-chat-back"
                icon: 0xF15B
                tooltip: L10n.french ? "Précédent" : "Back"
                pressAction: () => root.page.back()
            }

            ConversationAvatar {
                conversation: root.conversation
                size: 32
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                FluentText {
                    objectName: "mobile-chat-title"
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentText {
                    objectName: "mobile-chat-status"
                    visible: text !== ""
                    Layout.fillWidth: true
                    text: root.status
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            FluentIconButton {
                objectName: "mobile-chat-video"
                icon: 0xF84C
                tooltip: L10n.french ? "Appel vidéo" : "Video call"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, true)
            }

            FluentIconButton {
                objectName: "mobile-chat-audio"
                icon: 0xE270
                tooltip: L10n.french ? "Appel audio" : "Audio call"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, false)
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        ChatMessageList {
            id: messageList

            Layout.fillWidth: true
            Layout.fillHeight: true
            cubit: root.cubit
            sideInset: 12
            verticalInset: 12
            phone: true
            lastReadId: root.conversation !== null ? root.conversation.lastReadMessageId : ""
        }

        WriteBlockedNotice {
            visible: root.writeBlock >= 0
            block: Math.max(root.writeBlock, 0)
            leftInset: 12
            rightInset: 12
            bottomInset: 8
        }

        ChatComposerField {
            id: composer

            sendOnEnter: false
            leftInset: 12
            rightInset: 12
            bottomInset: 8
            canSendLater: root.cubit !== null && root.cubit.remindersDisponibles
            submitAction: text => root.cubit.send(text)
            actions: root.actions
            page: root.page
            changeAction: text => {
                root.cubit.noterBrouillon(root.conversationId, text);
                root.cubit.signalerSaisie(root.conversationId);
            }
        }
    }
}
