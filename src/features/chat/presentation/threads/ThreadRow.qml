pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One thread of a list: its title (name, else the root's text, else "Thread"), its replies
// count, and a muted bell when its notifications are off. The whole row is clickable.
FluentPressable {
    id: root

    property string rootId: ""
    property string channelId: ""
    property string name: ""
    // The root message's text, or null when the root is not at hand.
    property var rootText: null
    property int numReplies: 0
    property bool muted: false

    readonly property string title: ThreadTexts.rowTitle(L10n.french, root.name, root.rootText)

    objectName: "thread-row-" + root.rootId
    borderRadius: 6
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    semanticLabel: root.title

    contentItem: RowLayout {
        spacing: 12

        FluentIcon {
            glyph: 0xF307
            size: 20
            color: FluentTheme.colors.foreground2
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            FluentText {
                objectName: "thread-row-title"
                Layout.fillWidth: true
                text: root.title
                textStyle: FluentTypography.body1Strong
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentText {
                objectName: "thread-row-count"
                Layout.fillWidth: true
                text: ThreadTexts.repliesCount(L10n.current, root.numReplies)
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        FluentIcon {
            objectName: "thread-row-muted"
            visible: root.muted
            glyph: 0xF118
            size: 16
            color: FluentTheme.colors.foreground3
        }
    }
}
