pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// One attachment under a message: an image as a 16:9 thumbnail over its placeholder art, any
// other file as a card with its name and its type or size.
Item {
    id: root

    // { fileRef, name, image, mime, sizeBytes }.
    property var attachment: null
    property real maxWidth: 380
    property string messageId: ""
    // Where an image opens full-window; the picture itself is loaded only when it can open.
    property ChatMediaDialogs media: null

    readonly property bool image: root.attachment !== null && root.attachment.image
    readonly property string name: root.attachment !== null ? root.attachment.name : ""

    implicitWidth: root.image ? root.maxWidth : Math.min(root.maxWidth, card.implicitWidth)
    implicitHeight: root.image ? Math.round(root.maxWidth * 9 / 16) : card.implicitHeight

    Rectangle {
        id: thumbnail

        objectName: "attachment-thumbnail"
        visible: root.image
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.colors.stroke2
        clip: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "Image — " + root.name

        AttachmentPlaceholderArt {
            objectName: "attachment-placeholder"
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            name: root.name
            cornerRadius: 9
        }

        // Asked for once, when first shown; the placeholder stays until (or unless) it decodes.
        Image {
            id: picture

            objectName: "attachment-picture"
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            visible: status === Image.Ready && !(ChatImages.failureRevision >= 0 && ChatImages.failed(source))
            source: root.image && root.media !== null && root.media.available
                ? ChatImages.attachmentSource(root.messageId, root.attachment.fileRef) : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }

        TapHandler {
            enabled: root.media !== null && root.media.available
            onTapped: root.media.openViewer(root.messageId, root.attachment)
        }

        // Clipped at the top: only the thumbnail's lower corners are round.
        Item {
            x: 1
            width: parent.width - 2
            height: caption.implicitHeight + 8
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 1
            clip: true

            Rectangle {
                y: -radius
                width: parent.width
                height: parent.height + radius
                radius: 9
                color: Qt.alpha(FluentTheme.colors.background1, 0.86)
            }

            RowLayout {
                id: caption

                x: 8
                width: parent.width - 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                FluentIcon {
                    glyph: 0xF487
                    size: 14
                }

                FluentText {
                    objectName: "attachment-caption"
                    Layout.fillWidth: true
                    text: ChatTexts.fileName(root.name)
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground1
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }

    Rectangle {
        id: card

        readonly property string detail: root.attachment === null ? ""
            : root.attachment.mime !== "" ? root.attachment.mime
            : MessageTexts.sizeText(L10n.french, root.attachment.sizeBytes)

        objectName: "attachment-file-card"
        visible: !root.image
        width: root.width
        implicitWidth: cardRow.implicitWidth + 24
        implicitHeight: cardRow.implicitHeight + 20
        radius: 10
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: FluentTheme.colors.stroke2

        RowLayout {
            id: cardRow

            x: 12
            width: card.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            FluentIcon {
                glyph: 0xF378
                size: 20
                color: FluentTheme.colors.linkForeground
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                FluentText {
                    objectName: "attachment-name"
                    Layout.fillWidth: true
                    text: ChatTexts.fileName(root.name)
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                FluentText {
                    objectName: "attachment-detail"
                    visible: card.detail !== ""
                    Layout.fillWidth: true
                    text: card.detail
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground3
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
