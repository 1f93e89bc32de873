pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design

// A small drawing of a channel layout: two messages with indented replies for threads, a
// header and two posts for posts.
Rectangle {
    id: root

    property bool posts: false

    radius: 6
    color: FluentTheme.colors.subtleBackgroundHover
    clip: true

    Column {
        x: 10
        y: 10
        width: root.width - 20

        Repeater {
            // Each bar: gap before it, width (-1: the whole width), indent, height, emphasis.
            model: root.posts
                ? [[0, -1, 0, 10, true], [8, -1, 0, 8, false], [4, 110, 0, 8, false], [10, -1, 0, 8, false],
                    [4, 88, 0, 8, false]]
                : [[0, 96, 0, 8, true], [6, 72, 16, 8, false], [4, 58, 16, 8, false], [10, 84, 0, 8, true],
                    [6, 64, 16, 8, false]]

            Item {
                id: bar

                required property var modelData

                width: parent.width
                height: bar.modelData[0] + bar.modelData[3]

                Rectangle {
                    x: bar.modelData[2]
                    y: bar.modelData[0]
                    width: bar.modelData[1] < 0 ? bar.width : Math.min(bar.modelData[1], bar.width - x)
                    height: bar.modelData[3]
                    radius: 2
                    color: bar.modelData[4] ? FluentTheme.colors.brandForeground1 : FluentTheme.colors.stroke1
                }
            }
        }
    }
}
