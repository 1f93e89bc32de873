import QtQuick
import Vesk.Design
import Vesk.Meeting

// The initials mark of an in-meeting app.
Rectangle {
    id: root

    property string name: ""
    property real size: 20

    implicitWidth: root.size
    implicitHeight: root.size
    radius: 6
    color: FluentTheme.colors.brandBackground

    FluentText {
        anchors.centerIn: parent
        text: MeetingSceneRules.initialsOf(root.name)
        textStyle: FluentTypography.caption2Strong
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        color: "white"
    }
}
