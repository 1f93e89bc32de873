import QtQuick
import QtQuick.Templates as T
import Vesk.Design

// A context menu, overflow menu or anchored picker, opened under (or over) the control that
// opens it. Its entries are FluentMenuItem, FluentMenuHeader, FluentMenuDivider or any other
// element. Choosing an item closes the menu before the item's action runs; a click outside
// closes it. `finished(result)` reports the value given to FluentRoute.close, or undefined.
// By convention destructive entries come last, after a divider, with `danger` set.
//
//     FluentMenu {
//         id: menu
//         FluentMenuItem { label: "Rename"; pressAction: () => cubit.rename(id) }
//         FluentMenuDivider {}
//         FluentMenuItem { label: "Delete"; danger: true; pressAction: () => cubit.remove(id) }
//     }
//     FluentIconButton { id: more; pressAction: () => menu.openFor(more) }
T.Popup {
    id: root

    default property alias entries: surface.entries
    property bool alignRight: false
    property real minWidth: 160
    property var result: undefined
    // What the menu opened from, measured when it opens: a window resize does not move it.
    property rect anchorRect: Qt.rect(0, 0, 0, 0)
    property size overlaySize: Qt.size(0, 0)

    readonly property point position: FluentLayout.menuPosition(root.anchorRect, root.overlaySize,
        Qt.size(root.implicitWidth, root.implicitHeight), root.alignRight)

    signal finished(var result)

    // Opens the menu for the element `anchor`.
    function openFor(anchor) {
        const corner = anchor.mapToItem(root.parent, 0, 0);
        root.anchorRect = Qt.rect(corner.x, corner.y, anchor.width, anchor.height);
        root.overlaySize = Qt.size(root.parent.width, root.parent.height);
        root.open();
    }

    // Gives the keyboard to the next (or previous) entry that takes it.
    function step(forward) {
        const from = surface.Window.activeFocusItem;
        const next = (from !== null ? from : surface).nextItemInFocusChain(forward);
        if (next !== null)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function finish(value) {
        root.result = value;
        // Before closing: Qt Quick takes the keyboard from a pop-up that has it when it closes.
        focusReturn.giveBack();
        root.close();
    }

    parent: T.Overlay.overlay
    x: root.position.x
    y: root.position.y
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    implicitWidth: surface.implicitWidth
    implicitHeight: surface.implicitHeight
    onAboutToShow: {
        root.result = undefined;
        focusReturn.remember();
        // Each opening starts with no entry marked, whichever had the keyboard last time.
        surface.focus = true;
    }
    onClosed: {
        focusReturn.giveBack();
        root.finished(root.result);
    }

    T.Overlay.modal: Item {}

    background: null

    FluentFocusReturn {
        id: focusReturn

        popup: root
    }

    // A child rather than the content item, which Qt Quick builds late.
    FluentMenuSurface {
        id: surface

        // Up and Down walk the entries as Shift+Tab and Tab do; the surface has the keyboard
        // while no entry has it yet.
        focus: true
        Keys.onUpPressed: root.step(false)
        Keys.onDownPressed: root.step(true)
        FluentRoute.host: root
        minWidth: root.minWidth
        maximumWidth: Math.max(0, root.overlaySize.width - 16)
        maximumHeight: Math.max(0, root.overlaySize.height - 16)
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
