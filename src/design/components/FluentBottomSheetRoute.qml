pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vesk.Design
import Vesk.L10n

// A modal sheet from the bottom edge (phone layout): a drag handle, an optional title and the
// content. A click on the scrim, Escape or dragging it down closes it with no result. The
// content's first control takes the keyboard as the sheet opens, with its focus ring when the
// keyboard opened the sheet (`openFromKeyboard`).
T.Popup {
    id: root

    property string title: ""
    // Builds the content each time the sheet opens.
    property Component sheet: null
    property var result: undefined
    // How far the sheet is pushed down: by the opening and closing slide and by a drag.
    property real slide: 0
    readonly property real shift: root.slide * root.height + (sheetDrag.active ? Math.max(0, sheetDrag.translation.y) : 0)

    // Set by openFromKeyboard until the sheet closes.
    property bool keyboardOpened: false

    signal finished(var result)

    function openFromKeyboard() {
        root.keyboardOpened = true;
        root.open();
    }

    // The content's first control in Tab order takes the keyboard.
    function focusFirstControl() {
        const first = content.item.nextItemInFocusChain(true);
        if (first !== null && focusReturn.insidePopup(first))
            first.forceActiveFocus(root.keyboardOpened ? Qt.TabFocusReason : Qt.PopupFocusReason);
    }

    function finish(value) {
        root.result = value;
        // Before closing: Qt Quick takes the keyboard from a pop-up that has it when it closes.
        focusReturn.giveBack();
        root.close();
    }

    parent: T.Overlay.overlay
    x: 0
    y: parent ? parent.height - root.height : 0
    width: parent ? parent.width : 0
    height: Math.min(root.implicitContentHeight, parent ? parent.height : 0)
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onAboutToShow: {
        root.result = undefined;
        focusReturn.remember();
    }
    onClosed: {
        root.keyboardOpened = false;
        focusReturn.giveBack();
        root.finished(root.result);
    }

    T.Overlay.modal: Rectangle {
        color: FluentTheme.colors.scrim
        Accessible.role: Accessible.Button
        Accessible.name: L10n.french ? "Ignorer" : "Dismiss"
        Accessible.onPressAction: root.close()
    }

    // Rounded at the top only: the lower corners fall below the window.
    background: Rectangle {
        color: FluentTheme.colors.background1
        radius: 12
        height: parent ? parent.height + 12 : 0
        transform: Translate { y: root.shift }
    }

    // A child rather than the content item, which Qt Quick builds late. Read as a dialog named
    // by its title, as the kit's dialogs are.
    ColumnLayout {
        anchors.fill: parent
        FluentRoute.host: root
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title
        spacing: 0
        transform: Translate { y: root.shift }

        // Inside the content, whose size is the sheet's; unseen, so the layout leaves it out.
        FluentFocusReturn {
            id: focusReturn

            popup: root
        }

        // Dragged down by more than a third of its height, the sheet closes.
        DragHandler {
            id: sheetDrag

            target: null
            xAxis.enabled: false
            onActiveChanged: if (!sheetDrag.active && sheetDrag.translation.y > root.height / 3) root.close()
        }

        Rectangle {
            objectName: "sheetHandle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitWidth: 32
            implicitHeight: 4
            radius: 2
            color: FluentTheme.colors.stroke1
        }

        FluentText {
            visible: root.title !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            text: root.title
            textStyle: FluentTypography.subtitle2
            color: FluentTheme.colors.foreground1
        }

        FluentLoader {
            id: content

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 8
            fill: true
            active: root.visible
            component: root.sheet
            // Made as the sheet opens: a member who opened it with Enter goes on with Tab or Space.
            onItemChanged: if (content.item !== null) root.focusFirstControl()
        }
    }

    enter: Transition {
        NumberAnimation { property: "slide"; from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "slide"; from: 0; to: 1; duration: 200; easing.type: Easing.InCubic }
    }
}
