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

    // The buttons on the right keep their size. When the line is short the title gives way
    // first, down to its first letters, then the tabs scroll sideways, keeping the focused tab
    // in view.
    RowLayout {
        id: line

        // The room the title and the tabs share, past the avatar and the gaps.
        readonly property real free: Math.max(0, line.width - 32 - 12 - 16)
        readonly property real titleWidth: Math.min(title.implicitWidth,
            Math.max(Math.min(title.implicitWidth, 72), line.free - tabStrip.implicitWidth))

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
            id: title

            objectName: "chat-header-title"
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 12
            Layout.preferredWidth: line.titleWidth
            Layout.minimumWidth: line.titleWidth
            Layout.maximumWidth: line.titleWidth
            text: root.title
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Flickable {
            id: tabScroller

            readonly property real shown: Math.max(0, Math.min(tabStrip.implicitWidth, line.free - line.titleWidth))
            readonly property Item focused: root.Window.activeFocusItem

            objectName: "chat-header-tab-scroller"
            Layout.alignment: Qt.AlignBottom
            Layout.leftMargin: 16
            Layout.preferredWidth: tabScroller.shown
            Layout.minimumWidth: tabScroller.shown
            Layout.maximumWidth: tabScroller.shown
            Layout.preferredHeight: tabStrip.height
            contentWidth: tabStrip.implicitWidth
            contentHeight: tabStrip.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: tabScroller.contentWidth > tabScroller.width
            clip: true
            onFocusedChanged: tabScroller.contentX = FluentLayout.contentXShowing(tabScroller, tabStrip, tabScroller.focused)

            FluentHorizontalTabs {
                id: tabStrip

                objectName: "chat-header-tabs"
                labels: root.tabs
                selectedIndex: root.selectedTab
                selectAction: index => root.tabAction.call(null, index)
            }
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
