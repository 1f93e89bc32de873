import QtQuick
import Vesk.Design

// The one-line editable text of the kit's fields: body text in the primary colour, the brand
// selection, and the hint in its place while the text is empty. Assistive technologies read it
// as a text field named by `label`, or by the hint when the field has no label. A hidden entry
// (a password) stays out of their tree: Qt 6.4 would hand them its text in clear, so the field
// around it shows them a face instead.
TextInput {
    id: root

    property string hint: ""
    property string label: ""
    property bool hintShown: root.text === ""

    font: FluentTypography.body1.font
    color: FluentTheme.colors.foreground1
    selectionColor: FluentTheme.input.selectionColor
    selectedTextColor: FluentTheme.colors.foreground1
    selectByMouse: true
    // A field is where the keyboard goes next: Tab and Shift+Tab walk the form through it.
    activeFocusOnTab: true
    clip: true
    verticalAlignment: TextInput.AlignVCenter
    Accessible.role: Accessible.EditableText
    Accessible.name: root.label !== "" ? root.label : root.hint
    Accessible.editable: !root.readOnly
    Accessible.ignored: root.echoMode !== TextInput.Normal

    FluentText {
        objectName: "hint"
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: root.hintShown
        text: root.hint
        textStyle: FluentTheme.input.hintStyle
        color: FluentTheme.input.hintColor
    }
}
