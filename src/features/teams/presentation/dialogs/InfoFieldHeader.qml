import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A field's label, its required mark, and an information sign when `info` is given.
RowLayout {
    id: root

    property string text: ""
    property bool required: false
    property string info: ""

    Layout.fillWidth: true
    spacing: 0

    FluentFieldLabel {
        text: root.text
        required: root.required
    }
    InfoIcon {
        visible: root.info !== ""
        text: root.info
    }
    Item {
        Layout.fillWidth: true
    }
}
