import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The title of a second card within a section: 24 above, 8 below.
FluentText {
    id: root

    property string title: ""

    Layout.fillWidth: true
    Layout.topMargin: 24
    Layout.bottomMargin: 8
    text: root.title
    textStyle: FluentTypography.body1Strong
    color: FluentTheme.colors.foreground2
    Accessible.role: Accessible.Heading
    Accessible.name: root.title
}
