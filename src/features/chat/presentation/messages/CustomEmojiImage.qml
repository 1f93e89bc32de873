import QtQuick
import Vesk.Chat
import Vesk.Design

// One custom emoji: its picture, or its code between colons when it has none or it cannot be
// loaded.
Item {
    id: root

    property string shortcode: ""
    // The picture's address ("" for none).
    property string url: ""
    property real size: 20

    readonly property string source: root.url !== "" ? ChatImages.emojiSource(root.url) : ""
    readonly property bool showsImage: root.source !== ""
        && !(ChatImages.failureRevision >= 0 && ChatImages.failed(root.source))
    readonly property bool loaded: root.showsImage && picture.status === Image.Ready

    objectName: "custom-emoji-image-" + root.shortcode
    implicitWidth: root.showsImage ? root.size : label.implicitWidth
    implicitHeight: root.showsImage ? root.size : label.implicitHeight

    Image {
        id: picture

        anchors.fill: parent
        visible: root.showsImage
        source: root.showsImage ? root.source : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }

    FluentText {
        id: label

        visible: !root.showsImage
        text: ":" + root.shortcode + ":"
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground1
    }

    HoverHandler {
        id: hover
    }

    FluentToolTip {
        visible: hover.hovered && root.showsImage
        text: ":" + root.shortcode + ":"
    }
}
