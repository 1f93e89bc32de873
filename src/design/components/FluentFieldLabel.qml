import QtQuick
import Vesk.Design

// The label above a form field; " *" follows it when the field is required.
Item {
    id: root

    property string text: ""
    property bool required: false

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 4

    Row {
        id: row

        FluentText {
            text: root.text
            textStyle: FluentTypography.body1Strong
            color: FluentTheme.colors.foreground1
        }

        FluentText {
            visible: root.required
            text: " *"
            textStyle: FluentTypography.body1Strong
            color: FluentTheme.colors.brandForeground1
        }
    }
}
