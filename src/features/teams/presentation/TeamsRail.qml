pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The rail of pinned channels and teams: its header (title, Filter, Join or create a team, More
// options) on desktop and medium windows, then the rows of `rows`. Up and Down move a cursor over
// the rows, Enter acts on the current one as a click does; a channel opens through the page.
Rectangle {
    id: root

    property var page: null
    property TeamsRailModel rows: null
    property bool showHeader: true

    function focusList() {
        list.forceActiveFocus();
    }

    // What a click or Enter on a row does.
    function activate(kind, key, channelId, teamId) {
        const cubit = root.page.cubit;
        if (kind === TeamsRailModel.PinnedSection || kind === TeamsRailModel.TeamsSection)
            cubit.toggleCollapsed(key);
        else if (kind === TeamsRailModel.TeamEntry)
            cubit.toggleCollapsed(teamId);
        else if (kind === TeamsRailModel.Pinned || kind === TeamsRailModel.ChannelEntry)
            root.page.openChannel(channelId);
    }

    color: FluentTheme.colors.background3

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "teams-rail-header"
            visible: root.showHeader
            Layout.fillWidth: true
            Layout.preferredHeight: 60

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 14
                anchors.topMargin: 14
                anchors.bottomMargin: 14
                spacing: 0

                FluentText {
                    Layout.fillWidth: true
                    text: L10n.french ? "Équipes" : "Teams"
                    textStyle: FluentTypography.headerTitle
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                }

                // The filter, joining and the area's menu open screens that come later: in place,
                // not yet usable.
                RailIconButton {
                    objectName: "teams-rail-filter"
                    icon: 0xF406
                    tooltip: L10n.french ? "Filtrer" : "Filter"
                }
                RailIconButton {
                    objectName: "teams-rail-join"
                    icon: 0xE911
                    tooltip: L10n.french ? "Rejoindre ou créer une équipe" : "Join or create a team"
                }
                RailIconButton {
                    objectName: "teams-rail-more"
                    icon: 0xE824
                    tooltip: L10n.french ? "Plus d'options" : "More options"
                }
            }

            FluentDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }

        ListView {
            id: list

            objectName: "teams-rail-list"
            Accessible.role: Accessible.List
            Accessible.name: L10n.french ? "Équipes" : "Teams"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.rows
            topMargin: 12
            bottomMargin: 12
            activeFocusOnTab: true
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            Basic.ScrollBar.vertical: FluentScrollBar {}

            Keys.onUpPressed: list.currentIndex = Math.max(list.currentIndex - 1, 0)
            Keys.onDownPressed: list.currentIndex = Math.min(list.currentIndex + 1, list.count - 1)
            Keys.onReturnPressed: list.activateCurrent()
            Keys.onEnterPressed: list.activateCurrent()

            // With the keyboard here, a row is current: the selected channel's, else the first.
            function pickRow() {
                if (list.activeFocus && list.currentIndex < 0 && list.count > 0)
                    list.currentIndex = Math.max(root.rows.selectedRow(), 0);
            }

            function activateCurrent() {
                const item = list.itemAtIndex(list.currentIndex) as TeamsRailEntry;
                if (item !== null)
                    root.activate(item.kind, item.key, item.channelId, item.teamId);
            }

            onActiveFocusChanged: list.pickRow()
            onCountChanged: {
                if (list.currentIndex >= list.count)
                    list.currentIndex = list.count - 1;
                list.pickRow();
            }
            onCurrentIndexChanged: list.positionViewAtIndex(list.currentIndex, ListView.Contain)

            delegate: TeamsRailEntry {
                width: ListView.view.width
                current: list.activeFocus && ListView.isCurrentItem
                activateAction: (kind, key, channelId, teamId) => root.activate(kind, key, channelId, teamId)
            }
        }
    }
}
