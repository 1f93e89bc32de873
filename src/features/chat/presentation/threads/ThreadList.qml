pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// A list of threads with its loading, failure and empty states, in that order of precedence.
Item {
    id: root

    property ThreadListState listState: null
    // Loads again after a failure; null: no Retry.
    property var retryAction: null
    property string emptyText: ""
    // Takes the row's root id and conversation id.
    property var pickAction: null

    FluentSpinner {
        objectName: "thread-list-loading"
        anchors.centerIn: parent
        visible: root.listState !== null && root.listState.loading
    }

    FluentEmptyState {
        objectName: "thread-list-failed"
        anchors.fill: parent
        visible: root.listState !== null && root.listState.loadFailed
        icon: 0xF307
        title: L10n.french ? "Impossible de charger les fils." : "Couldn't load threads."
        action: root.retryAction !== null ? retryButton : null
    }

    FluentButton {
        id: retryButton

        objectName: "thread-list-retry"
        visible: root.retryAction !== null && root.listState !== null && root.listState.loadFailed
        label: L10n.french ? "Réessayer" : "Retry"
        appearance: FluentButtonAppearance.Secondary
        pressAction: root.retryAction
    }

    FluentEmptyState {
        objectName: "thread-list-empty"
        anchors.fill: parent
        visible: root.listState !== null && !root.listState.loadFailed && root.listState.empty
        icon: 0xF307
        title: root.emptyText
    }

    ListView {
        objectName: "thread-list"
        anchors.fill: parent
        anchors.margins: 8
        visible: root.listState !== null && !root.listState.loading && !root.listState.loadFailed
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: root.listState !== null ? root.listState.threads : null
        Basic.ScrollBar.vertical: FluentScrollBar {}

        delegate: ThreadRow {
            id: row

            required rootId
            required channelId
            required name
            required rootText
            required numReplies
            required muted

            width: ListView.view.width
            tapAction: () => root.pickAction.call(null, row.rootId, row.channelId)
        }
    }
}
