pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The Files tab of a conversation: what was shared in it, as the service lists it, one line
// each, for reading only. Built anew each time the tab is shown, so it loads again then.
Item {
    id: root

    property ChatCubit cubit: null
    property string conversationId: ""

    objectName: "shared-items-tab"

    SharedItemsState {
        id: sharedState

        cubit: root.cubit
        conversationId: root.conversationId
    }

    FluentSpinner {
        objectName: "shared-items-loading"
        anchors.centerIn: parent
        visible: sharedState.loading
    }

    FluentText {
        objectName: "shared-items-message"
        visible: !sharedState.loading && (sharedState.failed || sharedState.count === 0)
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: sharedState.failed
            ? (L10n.french ? "Impossible de charger les éléments partagés." : "Could not load shared items.")
            : (L10n.french ? "Rien n'a encore été partagé dans cette conversation."
                           : "Nothing has been shared in this conversation yet.")
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground2
    }

    ListView {
        objectName: "shared-items-list"
        visible: !sharedState.loading && !sharedState.failed && sharedState.count > 0
        anchors.fill: parent
        anchors.topMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sharedState.items

        delegate: RowLayout {
            id: line

            required property int index
            required property string name
            required property int category
            required property double sizeBytes
            readonly property string sizeText: MessageTexts.sizeText(L10n.french, line.sizeBytes)

            objectName: "shared-item-" + line.index
            width: ListView.view.width
            height: 44
            spacing: 12

            FluentIcon {
                Layout.leftMargin: 20
                // Media, voice and link have their own; files and the rest share the document.
                glyph: line.category === 0 ? 0xF488 : line.category === 1 ? 0xE7F9
                    : line.category === 3 ? 0xF4E4 : 0xF378
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                objectName: "shared-item-name"
                Layout.fillWidth: true
                // In line with the others whatever the script of the name (an Arabic one would
                // otherwise sit against the size).
                horizontalAlignment: Text.AlignLeft
                text: line.name
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            FluentText {
                objectName: "shared-item-size"
                visible: line.sizeText !== ""
                Layout.rightMargin: 20
                text: line.sizeText
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
            }
        }
    }
}
