pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The selected channel's messages as chat bubbles, with the composer (or the notice of why the
// member may not write here) at the bottom: a 320-pixel panel with its header beside the channel
// on desktop and medium windows, the whole Chat tab on the phone. It offers neither files nor
// mentions: the channel's messages carry only text.
Rectangle {
    id: root

    property var page: null
    property bool showHeader: true
    property bool leftBorder: false
    property var closeAction: null

    readonly property TeamsCubit cubit: root.page.cubit

    objectName: "side-chat-panel"
    color: FluentTheme.colors.background1

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "side-chat-header"
            visible: root.showHeader
            Layout.fillWidth: true
            Layout.preferredHeight: 60

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 8

                FluentText {
                    Layout.fillWidth: true
                    text: L10n.french ? "Conversation de réunion" : "Meeting chat"
                    textStyle: FluentTypography.subtitle2Stronger
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentIconButton {
                    objectName: "side-chat-close"
                    icon: 0xF369
                    tooltip: L10n.french ? "Fermer" : "Close"
                    pressAction: root.closeAction
                }
            }

            FluentDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }

        SideChatThread {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 17
            Layout.bottomMargin: 12
            page: root.page
        }

        ComposeBar {
            objectName: "side-chat-composer"
            visible: root.cubit.writeBlock < 0
            Layout.fillWidth: true
            connected: true
            sendOnEnter: true
            offersFiles: false
            offersMentions: false
            page: root.page
            submitAction: submission => root.cubit.send(submission.text)
        }

        WriteBlockedNotice {
            objectName: "side-chat-write-blocked"
            visible: root.cubit.writeBlock >= 0
            Layout.fillWidth: true
            block: Math.max(root.cubit.writeBlock, 0)
            leftInset: 12
            rightInset: 12
        }
    }

    Rectangle {
        visible: root.leftBorder
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: FluentTheme.colors.stroke2
    }
}
