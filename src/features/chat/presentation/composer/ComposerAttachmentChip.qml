import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One pending attachment of the composer: its kind, its name and a remove button.
Rectangle {
    id: root

    // {fileRef, name, image}
    property var attachment: ({})
    property var removeAction: null

    objectName: "composer-attachment-" + root.attachment.fileRef
    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 8
    radius: 4
    color: FluentTheme.colors.background3
    border.width: 1
    border.color: FluentTheme.colors.stroke2

    RowLayout {
        id: row

        x: 6
        y: 4
        spacing: 6

        FluentIcon {
            glyph: root.attachment.image ? 0xF487 : 0xE4D7
            size: 16
            color: FluentTheme.colors.foreground2
        }

        FluentText {
            Layout.maximumWidth: 180
            text: ChatTexts.fileName(root.attachment.name)
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentIconButton {
            objectName: "composer-attachment-remove"
            icon: 0xF367
            size: 12
            tooltip: L10n.french ? "Retirer la pièce jointe" : "Remove attachment"
            pressAction: root.removeAction
        }
    }
}
