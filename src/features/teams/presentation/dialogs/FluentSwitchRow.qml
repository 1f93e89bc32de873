import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A label taking the free width, then a switch showing `value`; the switch calls
// `changeAction(newValue)`. The row's key names the switch, which tests and Tab reach.
RowLayout {
    id: root

    property string label: ""
    property bool value: false
    property var changeAction: null

    spacing: 12

    FluentText {
        Layout.fillWidth: true
        text: root.label
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground1
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    FluentSwitch {
        objectName: root.objectName !== "" ? root.objectName + "-switch" : ""
        value: root.value
        semanticLabel: root.label
        changeAction: root.changeAction
    }
}
