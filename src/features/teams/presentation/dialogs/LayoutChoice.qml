pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The two layouts of a new channel as cards: side by side, 200 wide, from 420 pixels of width;
// stacked at the full width below that. Placed by hand: its width never depends on its cards.
Item {
    id: root

    // 0 threads, 1 posts.
    property int layout: 0
    property var changeAction: null
    readonly property bool wide: root.width >= 420 || root.width === 0

    implicitHeight: root.wide ? 144 : 2 * 144 + 12

    Repeater {
        model: [{value: 0, key: "threads", en: "Threads", fr: "Fils de discussion"},
            {value: 1, key: "posts", en: "Posts", fr: "Publications"}]

        FluentPressable {
            id: card

            required property var modelData
            readonly property bool chosen: root.layout === card.modelData.value

            objectName: "create-channel-layout-" + card.modelData.key
            x: root.wide ? card.modelData.value * 212 : 0
            y: root.wide ? 0 : card.modelData.value * 156
            width: root.wide ? 200 : root.width
            height: 144
            borderRadius: 14
            borderWidth: card.chosen ? 2 : 1
            borderColor: card.chosen ? FluentTheme.colors.brandStroke1 : FluentTheme.colors.stroke1
            restBackground: FluentTheme.colors.background1
            padding: 12
            selected: card.chosen
            semanticLabel: L10n.french ? card.modelData.fr : card.modelData.en
            // The whole card is one labelled radio button: the circle in it only shows the choice.
            accessibleRole: Accessible.RadioButton
            accessibleCheckable: true
            accessibleChecked: card.chosen
            accessibleSelected: false
            tapAction: () => root.changeAction(card.modelData.value)
            contentItem: ColumnLayout {
                spacing: 10

                LayoutThumbnail {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    posts: card.modelData.value === 1
                }
                RowLayout {
                    spacing: 4

                    // Without an action of its own: a click on it is the card's.
                    FluentRadio {
                        value: card.modelData.value
                        groupValue: card.chosen ? card.modelData.value : null
                        focusPolicy: Qt.NoFocus
                    }
                    FluentText {
                        Layout.fillWidth: true
                        text: card.semanticLabel
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
