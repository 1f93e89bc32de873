pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.Teams

// The content of a channel's tab: the posts for the first, an empty state named after the tab
// for the others.
Item {
    id: root

    property var page: null
    property int tab: 0
    property var tabs: []

    FluentLoader {
        anchors.fill: parent
        fill: true
        component: root.tab === 0 ? posts : empty
    }

    Component {
        id: posts

        ChannelPosts {
            page: root.page
        }
    }

    Component {
        id: empty

        FluentEmptyState {
            objectName: "channel-tab-empty"
            icon: root.tab === 1 ? 0xE520 : root.tab === 2 ? 0xF56B : 0xF744
            title: root.tabs[root.tab] ?? ""
        }
    }
}
