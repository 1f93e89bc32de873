import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The title of one section of a meeting side panel.
FluentText {
    id: root

    required property string label

    Layout.fillWidth: true
    Layout.leftMargin: 12
    Layout.rightMargin: 12
    Layout.topMargin: 8
    Layout.bottomMargin: 4
    text: root.label
    textStyle: FluentTypography.caption1Strong
    color: FluentTheme.colors.foreground2
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.role: Accessible.Heading
    Accessible.name: root.label
}
