pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// One row of the teams rail: a section header, a pinned channel (with its team under its
// name), a team, one of its channels, or "See all channels". `current` draws the keyboard's
// cursor.
Item {
    id: root

    required property int index
    required property int kind
    required property string key
    required property string channelId
    required property string teamId
    required property string title
    required property string teamName
    required property bool selected
    required property bool unread
    required property bool expanded
    required property bool gapBefore
    property bool current: false
    // Called with the row's kind, key, channel id and team id.
    property var activateAction: null
    // (anchor, team id): the team's menu; (team id): every channel of the team.
    property var teamMenuAction: null
    property var allChannelsAction: null

    readonly property bool section: root.kind === TeamsRailModel.PinnedSection || root.kind === TeamsRailModel.TeamsSection
    readonly property bool channelRow: root.kind === TeamsRailModel.ChannelEntry
    readonly property bool pinnedRow: root.kind === TeamsRailModel.Pinned
    readonly property bool teamRow: root.kind === TeamsRailModel.TeamEntry
    readonly property bool seeAll: root.kind === TeamsRailModel.SeeAll
    readonly property real gap: root.gapBefore ? 12 : 0
    readonly property string shownTitle: root.kind === TeamsRailModel.PinnedSection ? (L10n.french ? "Épinglées" : "Pinned")
        : root.kind === TeamsRailModel.TeamsSection ? (L10n.french ? "Vos équipes" : "Your teams")
        : root.seeAll ? (L10n.french ? "Voir tous les canaux" : "See all channels") : root.title

    function activate() {
        root.activateAction.call(null, root.kind, root.key, root.channelId, root.teamId);
    }

    objectName: root.section ? "teams-" + root.key.replace(":", "-")
        : root.pinnedRow ? "pinned-channel-" + root.channelId
        : root.teamRow ? "team-row-" + root.teamId
        : root.channelRow ? "channel-row-" + root.channelId : "see-all-channels-" + root.teamId
    implicitHeight: root.gap + (root.section ? header.implicitHeight : row.implicitHeight)

    FluentSectionHeader {
        id: header

        visible: root.section
        y: root.gap
        width: parent.width
        title: root.shownTitle
        expanded: root.expanded
        toggleAction: () => root.activate()
    }

    // The keyboard's cursor on a section's header, drawn like the other rows' cursor.
    Rectangle {
        objectName: "sectionCursor"
        visible: root.section && root.current
        x: header.x + 4
        y: header.y
        width: header.width - 8
        height: header.height
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: FluentTheme.colors.brandStroke1
    }

    FluentPressable {
        id: row

        visible: !root.section
        x: 4
        y: root.gap
        width: parent.width - 8
        borderRadius: 6
        focusPolicy: Qt.NoFocus
        activeFocusOnTab: false
        hoverBackground: FluentTheme.colors.background1
        selected: root.selected
        selectedBackground: FluentTheme.colors.background1
        borderWidth: root.current ? 2 : 1
        borderColor: root.current ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.strokeTransparent
        selectedBorderColor: root.current ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.strokeSubtle
        leftPadding: root.channelRow ? 53 : root.seeAll ? 54 : 15
        rightPadding: root.seeAll ? 16 : 15
        topPadding: root.pinnedRow ? 5 : root.seeAll ? 4 : 3
        bottomPadding: root.pinnedRow ? 5 : root.seeAll ? 4 : 3
        semanticLabel: root.pinnedRow ? root.title + ", " + root.teamName : root.shownTitle
        accessibleRole: Accessible.ListItem
        accessibleFocusable: true
        accessibleFocused: root.current
        accessibleExpandable: root.teamRow
        accessibleExpanded: root.expanded
        tapAction: root.seeAll ? () => root.allChannelsAction(root.teamId) : () => root.activate()

        contentItem: RowLayout {
            spacing: 10

            FluentAvatar {
                visible: root.pinnedRow || root.teamRow
                name: root.pinnedRow ? root.teamName : root.title
                size: 28
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                FluentText {
                    Layout.fillWidth: true
                    text: root.shownTitle
                    textStyle: root.channelRow && root.unread ? FluentTypography.body1Stronger : FluentTypography.body1
                    lineHeight: root.pinnedRow ? 16 : FluentTypography.body1.lineHeight
                    color: root.seeAll ? FluentTheme.colors.brandForeground1
                        : root.pinnedRow ? (root.selected ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground2)
                        : root.channelRow && (root.selected || root.unread) ? FluentTheme.colors.foreground1
                        : FluentTheme.colors.foreground3
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentText {
                    visible: root.pinnedRow
                    Layout.fillWidth: true
                    text: root.teamName
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground3
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            RailIconButton {
                objectName: "team-menu-" + root.teamId
                visible: root.teamRow
                space: 2
                icon: 0xE824
                tooltip: L10n.french ? "Plus d'options" : "More options"
                // Anchored to the row, whose right edge the button ends.
                pressAction: () => root.teamMenuAction(root, root.teamId)
            }
        }
    }
}
