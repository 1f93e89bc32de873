import QtQuick
import QtQuick.Templates as T
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// A floating panel of fixed size (at most 340 by 480) next to a control, without darkening
// the screen: below the control when there is room, above it otherwise, always inside the
// window. A click outside closes it without a value; `finished(result)` reports the value
// given to FluentRoute.close.
//
//     AnchoredPopover { id: gallery; content: Component { ... } }
//     gallery.openFor(button)
T.Popup {
    id: root

    // Builds the panel's content each time the popover opens.
    property Component content: null
    property var result: undefined
    // The anchor and the overlay, measured when the popover opens.
    property rect anchorRect: Qt.rect(0, 0, 0, 0)
    property size overlaySize: Qt.size(0, 0)

    readonly property rect placement: MessageTexts.popoverPlacement(root.anchorRect, root.overlaySize)

    signal finished(var result)

    function openFor(anchor) {
        const corner = anchor.mapToItem(root.parent, 0, 0);
        root.anchorRect = Qt.rect(corner.x, corner.y, anchor.width, anchor.height);
        root.overlaySize = Qt.size(root.parent.width, root.parent.height);
        root.open();
    }

    function finish(value) {
        root.result = value;
        root.close();
    }

    objectName: "anchored-popover"
    parent: T.Overlay.overlay
    x: root.placement.x
    y: root.placement.y
    width: root.placement.width
    height: root.placement.height
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onAboutToShow: root.result = undefined
    onClosed: root.finished(root.result)

    // The overlay changing size moves the panel with it.
    Connections {
        target: root.parent

        function onWidthChanged() {
            if (root.opened)
                root.overlaySize = Qt.size(root.parent.width, root.parent.height);
        }
        function onHeightChanged() {
            if (root.opened)
                root.overlaySize = Qt.size(root.parent.width, root.parent.height);
        }
    }

    T.Overlay.modal: Item {
        Accessible.name: L10n.french ? "Ignorer" : "Dismiss"
    }

    background: Item {
        FluentShadow {
            anchors.fill: parent
            anchors.margins: -extent
            kind: FluentShadow.Dialog
            radius: 6
        }

        Rectangle {
            anchors.fill: parent
            radius: 6
            color: FluentTheme.colors.background1
            border.width: 1
            border.color: FluentTheme.colors.stroke2
        }
    }

    contentItem: FluentLoader {
        FluentRoute.host: root
        active: root.visible
        component: root.content
        clip: true
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
