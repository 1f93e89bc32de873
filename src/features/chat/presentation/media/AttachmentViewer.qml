pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// An image attachment over the whole window, on a dark backdrop: the wheel, a pinch or + and -
// zoom, a drag pans, Escape, Close or a click beside the picture closes.
T.Popup {
    id: root

    property AttachmentViewerState viewerState: null

    readonly property bool failed: root.viewerState !== null
        && (root.viewerState.failed || (ChatImages.failureRevision >= 0 && root.viewerState.source !== ""
            && picture.status === Image.Ready && ChatImages.failed(root.viewerState.source)))

    function zoomBy(factor) {
        picture.scale = Math.max(0.5, Math.min(8, picture.scale * factor));
    }

    objectName: "attachment-viewer"
    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent !== null ? parent.width : 0
    height: parent !== null ? parent.height : 0
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape
    onOpened: stage.forceActiveFocus()
    onClosed: {
        picture.scale = 1;
        picture.x = Qt.binding(() => (stage.width - picture.width) / 2);
        picture.y = Qt.binding(() => (stage.height - picture.height) / 2);
    }

    background: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.85)
        Accessible.role: Accessible.Button
        Accessible.name: L10n.french ? "Ignorer" : "Dismiss"
    }

    Item {
        id: stage

        anchors.fill: parent
        focus: true
        clip: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Plus || event.key === Qt.Key_Equal) {
                root.zoomBy(1.25);
                event.accepted = true;
            } else if (event.key === Qt.Key_Minus) {
                root.zoomBy(0.8);
                event.accepted = true;
            }
        }

        // A click beside the picture closes; one on it does not.
        TapHandler {
            onTapped: point => {
                if (!picture.visible || !picture.contains(picture.mapFromItem(stage, point.position)))
                    root.close();
            }
        }

        Image {
            id: picture

            // Fitted inside the window before any zoom.
            readonly property real fit: implicitWidth > 0 && implicitHeight > 0
                ? Math.min(stage.width / implicitWidth, stage.height / implicitHeight) : 1

            objectName: "attachment-viewer-image"
            visible: root.viewerState !== null && root.viewerState.source !== "" && !root.failed
            source: root.viewerState !== null ? root.viewerState.source : ""
            asynchronous: true
            cache: false
            width: implicitWidth * fit
            height: implicitHeight * fit
            x: (stage.width - width) / 2
            y: (stage.height - height) / 2
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true

            WheelHandler {
                target: picture
                property: "scale"
                acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            }

            PinchHandler {
                target: picture
                minimumScale: 0.5
                maximumScale: 8
                minimumRotation: 0
                maximumRotation: 0
            }

            DragHandler {
                target: picture
            }
        }

        FluentSpinner {
            objectName: "attachment-viewer-loading"
            anchors.centerIn: parent
            visible: root.viewerState !== null && root.viewerState.loading
            palette.dark: "#FFFFFFFF"
        }

        FluentText {
            objectName: "attachment-viewer-failed"
            visible: root.failed
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.french ? "Cette pièce jointe ne peut pas être affichée." : "This attachment can't be displayed."
            textStyle: FluentTypography.body1
            color: "#FFFFFFFF"
        }

        FluentText {
            objectName: "attachment-viewer-name"
            x: 16
            y: 12
            width: parent.width - 16 - 64
            text: root.viewerState !== null ? root.viewerState.name : ""
            textStyle: FluentTypography.body1Strong
            color: "#FFFFFFFF"
            maximumLineCount: 1
            elide: Text.ElideRight
        }

        FluentIconButton {
            objectName: "attachment-viewer-close"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 12
            anchors.topMargin: 6
            icon: 0xF369
            color: "#FFFFFFFF"
            tooltip: L10n.french ? "Fermer" : "Close"
            pressAction: () => root.close()
        }
    }
}
