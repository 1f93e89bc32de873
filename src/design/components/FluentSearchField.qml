import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The search box of rails, palettes and dialogs. It fills its parent's width unless given
// one. The caller reads `text` and hears each edit through `changeAction(text)` and Enter
// through `submitAction(text)`.
Rectangle {
    id: root

    property string hint: ""
    property string text: ""
    property var changeAction: null
    property var submitAction: null
    property bool autofocus: false
    readonly property bool editing: input.activeFocus

    // Gives the field the keyboard (a pop-up's field, each time the pop-up opens).
    function focusEditor() {
        input.forceActiveFocus();
    }

    // Empties the field without reporting an edit.
    function clear() {
        root.text = "";
    }

    width: parent ? parent.width : implicitWidth
    implicitWidth: 240
    implicitHeight: 32
    Layout.fillWidth: true
    color: FluentTheme.colors.background1
    border.width: 1
    border.color: FluentTheme.colors.stroke1
    radius: 6
    clip: true
    Component.onCompleted: if (root.autofocus) input.forceActiveFocus()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        FluentIcon {
            glyph: 0xF68F
            size: 20
            color: FluentTheme.colors.foreground2
        }

        FluentLineEdit {
            id: input

            objectName: "searchInput"
            Layout.fillWidth: true
            text: root.text
            hint: root.hint
            leftPadding: 2
            rightPadding: 2
            topPadding: 5
            bottomPadding: 7
            onTextEdited: {
                root.text = input.text;
                if (root.changeAction !== null)
                    root.changeAction.call(null, input.text);
            }
            onAccepted: if (root.submitAction !== null) root.submitAction.call(null, input.text)
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: FluentTheme.colors.strokeAccessible
    }
}
