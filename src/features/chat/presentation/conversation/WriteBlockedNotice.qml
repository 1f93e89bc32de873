import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Stands where the composer would be when the service refuses that the member writes here.
Item {
    id: root

    // A ChatEnums write block value.
    property int block: 0
    property real leftInset: 20
    property real topInset: 4
    property real rightInset: 20
    property real bottomInset: 12

    objectName: "write-blocked-notice"
    implicitHeight: box.implicitHeight + root.topInset + root.bottomInset
    Layout.fillWidth: true

    Rectangle {
        id: box

        x: root.leftInset
        y: root.topInset
        width: root.width - root.leftInset - root.rightInset
        implicitHeight: row.implicitHeight + 20
        radius: 6
        color: FluentTheme.colors.background2
        border.width: 1
        border.color: FluentTheme.colors.stroke2

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8

            FluentIcon {
                glyph: 0xE78E
                size: 16
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                objectName: "write-blocked-text"
                Layout.fillWidth: true
                text: ChatTexts.writeBlockLabel(L10n.french, root.block)
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
            }
        }
    }
}
