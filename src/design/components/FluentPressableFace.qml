import QtQuick
import Vesk.Design

// What assistive technologies read of an interactive pressable: its role, label and states, and
// its press and focus actions. Made by the pressable from this file only while they listen.
FluentAccessibleFace {
    id: root

    required property FluentPressable control

    role: root.control.accessibleRole
    name: root.control.semanticLabel
    focusable: root.control.accessibleFocusable
    focused: root.control.accessibleFocused
    selected: root.control.accessibleSelected
    checkable: root.control.accessibleCheckable
    checked: root.control.accessibleChecked
    expandable: root.control.accessibleExpandable
    expanded: root.control.accessibleExpanded
    // Puts it in Qt Quick's tree; what it tells comes from its own properties.
    Accessible.ignored: false
    onPressRequested: root.control.activate()
    // Assistive technologies move the focus to what they read: it belongs to the control.
    onFocusRequested: root.control.forceActiveFocus()
}
