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

    // Called as the pop-up is about to show.
    function remember() {
        root.held = root.Window.activeFocusItem;
    }

    // Called once the pop-up has closed.
    function giveBack() {
        const held = root.held;
        root.held = null;
        if (held === null || !held.visible || !held.enabled)
            return;
        const now = root.Window.activeFocusItem;
        if (now !== null && now !== root.Window.contentItem && !root.insidePopup(now))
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
