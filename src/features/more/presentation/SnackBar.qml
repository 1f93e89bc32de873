import QtQuick
import Vesk.Design

// One short outcome line at the bottom of the page, for four seconds (`show(text)`).
Rectangle {
    id: root

    property alias text: line.text

    function show(message) {
        line.text = message;
        shown.restart();
    }

    objectName: "snackBar"
    visible: shown.running
    width: Math.min(line.implicitWidth + 32, parent !== null ? parent.width - 32 : 480)
    height: line.implicitHeight + 20
    radius: 8
    color: FluentTheme.colors.foreground1
    z: 10

    Timer {
        id: shown

        interval: 4000
    }

    FluentText {
        id: line

        objectName: "snackBarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foregroundInverted
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: line.text
    }
}
