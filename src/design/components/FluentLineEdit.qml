import QtQuick
import Vesk.Design

// The one-line editable text of the kit's fields: body text in the primary colour, the brand
// selection, and the hint in its place while the text is empty.
TextInput {
    id: root

    property string hint: ""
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
