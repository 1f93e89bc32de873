pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The composer's emoji menu where the workspace has custom emojis: the built-in grid, each
// custom emoji by code, and the manager.
FluentMenu {
    id: root

    property CustomEmojiLookup lookup: null
    property var standardAction: null
    property var pickAction: null
    property var manageAction: null

    objectName: "composer-custom-emoji-menu"
    minWidth: 296

    FluentMenuItem {
        objectName: "emoji-standard"
        label: L10n.french ? "Émojis" : "Emojis"
        pressAction: root.standardAction
    }

    Repeater {
        model: root.lookup !== null ? root.lookup.emojis : []

        FluentPressable {
            id: row

            required property var modelData

            objectName: "custom-emoji-" + row.modelData.shortcode
            semanticLabel: ":" + row.modelData.shortcode + ":"
            Layout.fillWidth: true
            borderRadius: 6
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            tapAction: () => {
                FluentRoute.close(undefined);
                root.pickAction.call(null, row.modelData.shortcode);
            }
            contentItem: RowLayout {
                spacing: 8

                CustomEmojiImage {
                    shortcode: row.modelData.shortcode
                    url: row.modelData.url
                    size: 20
                }

                FluentText {
                    Layout.fillWidth: true
                    text: ":" + row.modelData.shortcode + ":"
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                }
            }
        }
    }

    FluentMenuDivider {}

    FluentMenuItem {
        objectName: "custom-emoji-manage"
        label: L10n.french ? "Gérer les émojis de l'espace" : "Manage workspace emojis"
        pressAction: root.manageAction
    }
}
