import QtQuick
import Vesk.Design

// The page's snack bar: one short outcome text at a time, for the given time.
Rectangle {
    id: root

    property string text: ""

    function show(message, milliseconds) {
        root.text = message;
        timer.interval = milliseconds > 0 ? milliseconds : 4000;
        timer.restart();
    }

    objectName: "chat-snack-bar"
    visible: timer.running
    width: Math.min(label.implicitWidth + 32, parent ? parent.width - 32 : 480)
    height: label.implicitHeight + 20
    radius: 8
    color: FluentTheme.colors.foreground1
    z: 100

    Timer {
        id: timer

        interval: 4000
    }

    FluentText {
        id: label

        objectName: "chat-snack-bar-text"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        text: root.text
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foregroundInverted
        wrapMode: Text.Wrap
    }
}
