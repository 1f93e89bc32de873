import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design

// The preview of a message's first link as the service read it: site, title, description and
// picture. Takes no space until a preview with something to show has arrived; a tap opens the
// link in the browser.
Item {
    id: root

    // The link to preview, "https://" already put before a "www." link.
    property string url: ""
    property real maxWidth: 380
    property string messageId: ""

    readonly property alias loader: loader
    readonly property bool shown: loader.hasPreview

    implicitWidth: root.shown ? Math.min(root.maxWidth, card.implicitWidth) : 0
    implicitHeight: root.shown ? card.implicitHeight : 0
    visible: root.shown

    LinkPreviewLoader {
        id: loader

        url: root.url
    }

    FluentPressable {
        id: card

        objectName: "link-preview-" + root.url
        width: root.width
        padding: 0
        borderRadius: 10
        borderWidth: 1
        borderColor: FluentTheme.colors.stroke2
        restBackground: FluentTheme.colors.background1
        semanticLabel: loader.label
        tapAction: () => loader.open()

        contentItem: RowLayout {
            spacing: 0

            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: 3
                // Along the straight part of the edge, clear of the rounded corners.
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                radius: 1.5
                color: FluentTheme.colors.brandBackground
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                Layout.margins: 10
                spacing: 2

                FluentText {
                    objectName: "link-preview-site"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: loader.siteLine
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground2
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                FluentText {
                    objectName: "link-preview-title"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: loader.preview.title
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colors.linkForeground
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                FluentText {
                    objectName: "link-preview-description"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: loader.preview.description
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.foreground1
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            LinkPreviewPicture {
                objectName: "link-preview-image"
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                Layout.margins: 8
                Layout.alignment: Qt.AlignVCenter
                visible: loader.preview.imageUrl !== "" && !failed
                source: loader.preview.imageUrl
                radius: 6
            }
        }
    }
}
