import QtQuick
import QtQuick.Templates as T
import Vesk.Design
import Vesk.L10n

// The quick search palette: a modal field over the current screen. Enter hands the typed text
// to `submitAction` and closes; Escape or a click outside closes without searching. It opens
// as soon as it is made and calls `closeAction` once it has closed. Either way the keyboard goes
// back to where it was when the palette opened.
Item {
    id: root

    property var submitAction: null
    property var closeAction: null

    T.Popup {
        id: popup

        objectName: "searchPalette"
        parent: T.Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: 64
        width: Math.min(560, parent.width - 32)
        implicitHeight: popup.implicitContentHeight + popup.topPadding + popup.bottomPadding
        modal: true
        dim: true
        focus: true
        padding: 12
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        Component.onCompleted: popup.open()
        onAboutToShow: focusReturn.remember()
        onClosed: {
            focusReturn.giveBack();
            if (root.closeAction !== null)
                root.closeAction.call(null);
        }

        T.Overlay.modal: Rectangle {
            color: FluentTheme.colors.scrim
            Accessible.name: L10n.french ? "Ignorer" : "Dismiss"
        }

        background: Rectangle {
            radius: 8
            color: FluentTheme.colors.background1
            border.width: 1
            border.color: FluentTheme.colors.stroke2

            FluentShadow {
                z: -1
                anchors.fill: parent
                anchors.margins: -extent
                kind: FluentShadow.Dialog
                radius: 8
            }
        }

        FluentFocusReturn {
            id: focusReturn

            popup: popup
        }

        contentItem: FluentSearchField {
            objectName: "searchPaletteField"
            hint: L10n.french ? "Rechercher" : "Search"
            autofocus: true
            submitAction: text => {
                // Before closing: Qt Quick takes the keyboard from a pop-up that has it as it closes.
                focusReturn.giveBack();
                popup.close();
                if (root.submitAction !== null)
                    root.submitAction.call(null, text);
            }
        }
    }
}
