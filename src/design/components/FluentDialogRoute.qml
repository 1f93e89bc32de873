pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vesk.Design
import Vesk.L10n

// Shows a dialog modally over the whole window, centred on a scrim, and reports how it ended:
// `finished(result)` with the value passed to FluentRoute.close, or undefined when it was
// dismissed (close button, click on the scrim, Escape).
//
//     FluentDialogRoute { id: confirm; dialog: Component { FluentDialog { ... } }; onFinished: result => ... }
//     confirm.open()
T.Popup {
    id: root

    // Builds the dialog each time the route opens.
    property Component dialog: null
    property var result: undefined

    signal finished(var result)

    function finish(value) {
        root.result = value;
        // Before closing: Qt Quick takes the keyboard from a pop-up that has it when it closes.
        focusReturn.giveBack();
        root.close();
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitWidth: root.implicitContentWidth
    implicitHeight: root.implicitContentHeight
    onAboutToShow: {
        root.result = undefined;
        focusReturn.remember();
    }
    onClosed: {
        focusReturn.giveBack();
        root.finished(root.result);
    }

    T.Overlay.modal: Rectangle {
        color: FluentTheme.colors.scrim
        Accessible.role: Accessible.Button
        Accessible.name: L10n.french ? "Ignorer" : "Dismiss"
        Accessible.onPressAction: root.close()
    }

    contentItem: FluentLoader {
        FluentRoute.host: root
        active: root.visible
        component: root.dialog
    }

    background: null

    FluentFocusReturn {
        id: focusReturn

        popup: root
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.96; duration: 150; easing.type: Easing.InCubic }
    }
}
