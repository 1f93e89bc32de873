pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The bar above a channel on desktop and medium windows: back (medium only), the team's avatar,
// the channel's name, its tabs (with "Confidential" for a private channel) scrolling sideways
// when they do not fit, add a tab (only without a teams service), the meeting button with its
// call options, the channel's More and the side chat toggle.
Item {
    id: root

    property var page: null
    property string teamName: ""
    property string channelId: ""
    property string channelName: ""
    property bool channelPrivate: false
    property var tabs: []
    property int selectedTab: 0
    property var tabAction: null
    property bool sideChatOpen: false
    property var sideChatAction: null
    property var backAction: null
    property var addTabAction: null
    property var meetingAction: null

    objectName: "channel-header"
    implicitHeight: 60

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 0

        FluentIconButton {
            objectName: "channel-header-back"
            visible: root.backAction !== null
            icon: 0xF15B
            tooltip: L10n.french ? "Précédent" : "Back"
            pressAction: root.backAction
            // The arrow points to where the reading comes from.
            transform: Scale {
                origin.x: 16
                xScale: root.LayoutMirroring.enabled ? -1 : 1
            }
        }

        Item {
            visible: root.backAction !== null
            implicitWidth: 8
        }

        FluentAvatar {
            name: root.teamName
            size: 32
        }

        Item {
            implicitWidth: 12
        }

        FluentText {
            objectName: "channel-header-name"
            Layout.minimumWidth: 40
            Layout.preferredWidth: implicitWidth
            text: root.channelName
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            implicitWidth: 4
        }

        Flickable {
            objectName: "channel-header-tabs"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredHeight: 52
            contentWidth: tabRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: tabRow

                height: parent.height
                spacing: 8

                FluentHorizontalTabs {
                    labels: root.tabs
                    selectedIndex: root.selectedTab
                    selectAction: root.tabAction
                }

                FluentBadge {
                    objectName: "channel-header-confidential"
                    visible: root.channelPrivate
                    anchors.verticalCenter: parent.verticalCenter
                    label: L10n.french ? "Confidentiel" : "Confidential"
                }
            }
        }

        FluentPressable {
            objectName: "channel-header-add-tab"
            visible: root.addTabAction !== null
            Layout.preferredHeight: 52
            tooltip: L10n.french ? "Ajouter un onglet" : "Add a tab"
            semanticLabel: root.addTabAction !== null ? (L10n.french ? "Ajouter un onglet" : "Add a tab") : ""
            tapAction: root.addTabAction
            leftPadding: 6
            rightPadding: 6

            contentItem: FluentIcon {
                glyph: 0xF109
                size: 20
                color: FluentTheme.colors.foreground2
            }
        }

        Item {
            implicitWidth: 8
        }

        FluentSplitButton {
            id: videoCall

            objectName: "channel-header-video"
            icon: 0xF84C
            tooltip: L10n.french ? "Appel vidéo" : "Video call"
            menuTooltip: L10n.french ? "Plus d'options" : "More options"
            pressAction: root.meetingAction
            menuAction: () => callOptions.openFor(videoCall.menuPart)
            menuOpen: callOptions.opened
        }

        Item {
            implicitWidth: 8
        }

        // The channel's menu opens a screen that comes later: in place, not yet usable.
        FluentIconButton {
            objectName: "channel-header-more"
            icon: 0xE824
            appearance: FluentButtonAppearance.Secondary
            tooltip: L10n.french ? "Autres options" : "More options"
        }

        Item {
            implicitWidth: 8
        }

        FluentIconButton {
            objectName: "channel-header-side-chat"
            icon: root.sideChatOpen ? 0xF369 : 0xF286
            appearance: FluentButtonAppearance.Secondary
            tooltip: root.sideChatOpen ? (L10n.french ? "Fermer" : "Close")
                : (L10n.french ? "Ouvrir la conversation" : "Open chat")
            pressAction: root.sideChatAction
        }
    }

    FluentDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    CallOptionsMenu {
        id: callOptions

        conversationId: root.channelId
        title: root.channelName
        page: root.page
    }
}
