pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One conversation of the rail, 48 pixels high: avatar, title above the preview, and the time
// with the unread count, or the "More options" button while hovered. A tap opens it; a long
// press or a right click opens its menu. The first row of a collapsed section stands in for it
// and shows nothing (`folded`).
Item {
    id: root

    required property int index
    // The row's roles ("id" cannot be a property's name).
    required property var model
    required property string name
    required property int kind
    required property string preview
    required property string timeLabel
    required property bool unread
    required property int unreadCount
    required property bool muted
    required property bool noteToSelf
    required property var participants
    required property bool folded
    required property string section

    property var page: null
    // The row opens its section: the section's header stands above it.
    property bool firstOfSection: false
    property string sectionTitle: ""
    property bool sectionExpanded: true
    property var toggleSection: null
    property string selectedId: ""
    // The list's keyboard cursor is on this row.
    property bool current: false

    readonly property string conversationId: root.model.id
    // The pointer is over the row, or over its "More options" button, which lies on the row. The
    // button reports its hover here: bound to the button's own `hovered`, `hovering` would loop
    // through the loader that makes the button.
    property bool moreHovered: false
    readonly property bool hovering: surface.hovered || root.moreHovered
    readonly property string title: ChatTexts.title(L10n.french, root.name, root.noteToSelf, root.participants)

    readonly property real headerHeight: root.firstOfSection ? header.implicitHeight + 8 : 0

    // Most rows open no section and are never hovered: the section's header and the "More
    // options" button are made only for the rows that show them, from files of their own (a row
    // holds no component for them), which keeps the rail quick to fill and to scroll.

    objectName: "conversation-" + root.conversationId
    implicitHeight: root.headerHeight + (root.folded ? 0 : 52)

    FluentLoader {
        id: header

        y: 4
        width: parent.width
        fill: true
        active: root.firstOfSection
        source: "ConversationSectionHeader.qml"
        initialProperties: ({tile: root})
    }

    FluentPressable {
        id: surface

        x: 4
        y: root.headerHeight + 2
        width: parent.width - 8
        height: 48
        visible: !root.folded
        borderRadius: 6
        focusPolicy: Qt.NoFocus
        activeFocusOnTab: false
        selected: root.selectedId === root.conversationId
        selectedBackground: FluentTheme.colors.background1
        borderWidth: root.current ? 2 : 1
        borderColor: root.current ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.strokeTransparent
        selectedBorderColor: root.current ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.strokeSubtle
        leftPadding: 14
        rightPadding: 10
        semanticLabel: root.title
        // A row of the rail's list, which holds the keyboard: Up and Down move through the rows.
        accessibleRole: Accessible.ListItem
        accessibleFocusable: true
        accessibleFocused: root.current
        tapAction: () => root.page.openFromRail(root.conversationId)
        longPressAction: () => root.page.conversationMenu(root, root.conversationId)
        secondaryTapAction: () => root.page.conversationMenu(root, root.conversationId)

        contentItem: RowLayout {
            spacing: 0

            ConversationAvatar {
                objectName: "conversation-avatar"
                conversation: ({kind: root.kind, participants: root.participants})
                size: 32
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.alignment: Qt.AlignVCenter
                spacing: 0

                FluentText {
                    objectName: "conversationTitle"
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: root.unread ? FluentTypography.body1Stronger : FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentText {
                    objectName: "conversationPreview"
                    Layout.fillWidth: true
                    text: root.preview
                    textStyle: root.unread ? FluentTypography.caption1Strong : FluentTypography.caption1
                    color: root.unread ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground2
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            FluentIcon {
                objectName: "conversationMuted"
                visible: root.muted
                Layout.leftMargin: 6
                glyph: 0xEB49
                size: 16
                color: FluentTheme.colors.foreground3
                Accessible.name: L10n.french ? "Couper le son" : "Mute"
            }

            // Room for the "More options" button, laid over the row while it is hovered.
            Item {
                visible: root.hovering
                Layout.leftMargin: 6
                implicitWidth: moreButton.implicitWidth
                implicitHeight: moreButton.implicitHeight
            }

            ColumnLayout {
                visible: !root.hovering
                Layout.leftMargin: 6
                spacing: 2

                FluentText {
                    objectName: "conversationTime"
                    Layout.alignment: Qt.AlignRight
                    text: root.timeLabel
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                }

                CounterBadge {
                    objectName: "conversationBadge"
                    // The count means something only while the conversation is unread.
                    visible: root.unread && root.unreadCount > 0
                    Layout.alignment: Qt.AlignRight
                    count: root.unreadCount
                }
            }
        }
    }

    FluentLoader {
        id: moreButton

        anchors.right: surface.right
        anchors.rightMargin: surface.rightPadding
        anchors.verticalCenter: surface.verticalCenter
        active: root.hovering
        source: "ConversationMoreButton.qml"
        initialProperties: ({tile: root})
    }

    UnreadDot {
        objectName: "conversationUnreadDot"
        visible: root.unread && !root.folded
        x: 0
        anchors.verticalCenter: surface.verticalCenter
    }
}
