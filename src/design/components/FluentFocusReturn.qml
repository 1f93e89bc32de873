import QtQuick
import QtQuick.Templates as T

// Declared inside a pop-up: once the pop-up has closed, hands the keyboard back to what had it
// when the pop-up opened, unless something else took it meanwhile (a dialog the pop-up opened,
// a field an action prepared). Qt Quick leaves the keyboard nowhere when a pop-up that had it
// closes, so the next Tab would start over at the window's first control.
Item {
    id: root

    required property T.Popup popup
    property Item held: null
    // The pop-up's window, taken as it shows: a closed pop-up is out of the window.
    property var window: null

    // Called as the pop-up is about to show.
    function remember() {
        root.window = root.Window.window;
        root.held = root.Window.activeFocusItem;
    }

    // Called when the pop-up is finished with (a choice made), and again once it has closed
    // (dismissed); the first call that finds the keyboard lost or inside the pop-up hands it back.
    function giveBack() {
        const held = root.held;
        const window = root.window;
        root.held = null;
        root.window = null;
        if (held === null || window === null || !held.visible || !held.enabled)
            return;
        const now = window.activeFocusItem;
        if (now !== null && now !== window.contentItem && !root.insidePopup(now))
            return;
        held.forceActiveFocus();
    }

    function insidePopup(item: Item): bool {
        const popupItem = root.popup.contentItem !== null ? root.popup.contentItem.parent : null;
        for (let at = item; at !== null; at = at.parent) {
            if (at === popupItem)
                return true;
        }
        return false;
    }

    visible: false
}
