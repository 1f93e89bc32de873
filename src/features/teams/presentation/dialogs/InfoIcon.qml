import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A 16-pixel information sign whose tooltip holds `text`: shown on hover, and for 8 seconds
// after a tap.
FluentPressable {
    id: root

    property string text: ""

    objectName: "info"
    Layout.leftMargin: 6
    Layout.rightMargin: 6
    borderRadius: 4
    padding: 0
    tooltip: root.text
    semanticLabel: root.text
    tapAction: () => {
        tip.visible = true;
        tipClock.restart();
    }
    contentItem: FluentIcon {
        glyph: 0xF4A2
        size: 16
        color: FluentTheme.colors.foreground2
    }

    FluentToolTip {
        id: tip

        objectName: "info-tip"
        text: root.text
        delay: 0
        timeout: 8000
    }

    Timer {
        id: tipClock

        interval: 8000
        onTriggered: tip.visible = false
    }
}
