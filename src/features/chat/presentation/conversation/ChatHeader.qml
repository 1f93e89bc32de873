pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The strip above a conversation: avatar, title and tabs on the left; on the right the Threads
// and search toggles, then the call buttons, whose chevron opens the call options (join with or
// without video, copy the link).
Item {
    id: root

    property var conversation: null
    property ChatScreenActions actions: null
    property var page: null
    property int selectedTab: 0
    property var tabs: []
    property var tabAction: null
    property var callAction: null
    property bool showCallActions: true
    // The search button is shown selected while the search panel is open.
    property bool searchOpen: false
    property var searchAction: null
    // The Threads button exists only with an action.
    property bool threadsOpen: false
    property var threadsAction: null

    readonly property string conversationId: root.conversation !== null ? root.conversation.id : ""
    readonly property string title: root.conversation === null ? ""
        : ChatTexts.conversationTitle(L10n.french, root.conversation)

    objectName: "chat-header"
    implicitHeight: 60
    Layout.fillWidth: true

    // The buttons on the right keep their size; when the line is short the title gives way
    // first (it elides down to nothing), and what still does not fit is cut at the buttons.
    RowLayout {
        objectName: "chat-header-line"
        anchors.left: parent.left
        anchors.right: callRow.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        height: 52
        spacing: 0
        clip: true

        ConversationAvatar {
            Layout.alignment: Qt.AlignVCenter
            conversation: root.conversation
            size: 32
        }

        FluentText {
            objectName: "chat-header-title"
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 12
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.maximumWidth: implicitWidth
            text: root.title
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentHorizontalTabs {
            id: tabStrip

            objectName: "chat-header-tabs"
            Layout.alignment: Qt.AlignBottom
            Layout.leftMargin: 16
            labels: root.tabs
            selectedIndex: root.selectedTab
            selectAction: index => root.tabAction.call(null, index)
        }

        Item {
            Layout.fillWidth: true
        }
    }

    Row {
        id: callRow

        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 20
        anchors.topMargin: 14
        spacing: 8

        FluentIconButton {
            objectName: "chat-header-threads"
            visible: root.threadsAction !== null
            icon: 0xF307
            tooltip: L10n.french ? "Fils de discussion" : "Threads"
            selected: root.threadsOpen
            pressAction: root.threadsAction
        }

        FluentIconButton {
            objectName: "chat-header-search"
            icon: 0xF68F
            tooltip: L10n.french ? "Rechercher dans cette conversation" : "Search in this conversation"
            selected: root.searchOpen
            pressAction: root.searchAction
        }

        FluentSplitButton {
            id: videoCall

            visible: root.showCallActions
            objectName: "chat-header-video"
            icon: 0xF84C
            tooltip: L10n.french ? "Appel vidéo" : "Video call"
            menuTooltip: L10n.french ? "Plus d'options" : "More options"
            pressAction: root.callAction
            menuAction: () => callOptions.openFor(videoCall)
            menuOpen: callOptions.opened
        }

        FluentIconButton {
            objectName: "chat-header-audio"
            visible: root.showCallActions
            icon: 0xE270
            appearance: FluentButtonAppearance.Secondary
            tooltip: L10n.french ? "Appel audio" : "Audio call"
            pressAction: root.callAction
        }
    }

    CallOptionsMenu {
        id: callOptions

        conversationId: root.conversationId
        actions: root.actions
        page: root.page
    }
}
