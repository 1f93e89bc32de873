pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design

// A grid of emojis (or stickers) in a pop-up; picking one closes it and hands the emoji on.
FluentMenu {
    id: root

    property var emojis: ["👍", "❤️", "😂", "😮", "😢", "😡", "🎉", "👏", "🔥", "😀", "😉", "😍",
        "🤔", "🙄", "🥱", "🤯", "👀", "🙏", "💯", "✅", "⚠️", "🚀", "☕", "🎂"]
    property real glyphSize: 20
    property var pickAction: null

    objectName: "composer-emoji-grid"
    minWidth: 296

    Flow {
        width: 280
        spacing: 2

        Repeater {
            model: root.emojis

            FluentPressable {
                id: cell

                required property string modelData

                objectName: "emoji-" + cell.modelData
                semanticLabel: cell.modelData
                borderRadius: 4
                padding: 4
                tapAction: () => {
                    FluentRoute.close(undefined);
                    root.pickAction.call(null, cell.modelData);
                }
                contentItem: Text {
                    text: cell.modelData
                    font: FluentTypography.emojiFont(root.glyphSize)
                    lineHeight: 1.2
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
