import QtQuick
import Vesk.Design

// One short outcome line at the bottom of the teams area for four seconds (`show(text)`).
Rectangle {
    id: root

    function show(message) {
        line.text = message;
        root.visible = true;
        clock.restart();
    }

    objectName: "teams-notice"
    visible: false
    width: line.implicitWidth + 32
    height: line.implicitHeight + 20
    radius: 8
    color: FluentTheme.colors.foreground1
    Accessible.role: Accessible.AlertMessage
    Accessible.name: line.text

    FluentText {
        id: line

        objectName: "teams-notice-text"
        anchors.centerIn: parent
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foregroundInverted
    }

    Timer {
        id: clock

        interval: 4000
        onTriggered: root.visible = false
    }
}
