import QtQuick
import Vesk.Design
import Vesk.L10n

// One of the four quick reactions: a pressable emoji.
FluentPressable {
    id: root

    property string emoji: ""
    property var pressAction: null

    objectName: "quick-reaction-" + root.emoji
    tapAction: root.pressAction
    tooltip: (L10n.french ? "Réagir avec " : "React with ") + root.emoji
    semanticLabel: root.tooltip
    borderRadius: 4
    leftPadding: 4
    rightPadding: 4
    topPadding: 2
    bottomPadding: 2

    contentItem: Text {
        text: root.emoji
        font: FluentTypography.emojiFont(16)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
