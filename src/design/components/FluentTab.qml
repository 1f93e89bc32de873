import QtQuick
import Vesk.Design

// One tab of a FluentHorizontalTabs strip: the label aligned to the bottom, strong and with a
// brand bar over the bottom edge while selected. The tab's surface itself has no selected fill.
Item {
    id: root

    property string label: ""
    property bool selected: false
    property var tapAction: null

    implicitWidth: pressable.implicitWidth
    implicitHeight: pressable.implicitHeight

    FluentPressable {
        id: pressable

        anchors.fill: parent
        semanticLabel: root.label
        accessibleRole: Accessible.PageTab
        accessibleSelected: root.selected
        tapAction: root.tapAction
        borderRadius: 6
        leftPadding: 6
        rightPadding: 6
        topPadding: 14
        bottomPadding: 12

        contentItem: FluentText {
            objectName: "tabLabel"
            text: root.label
            textStyle: root.selected ? FluentTypography.body1Strong : FluentTypography.body1
            color: root.selected ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground2
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignBottom
        }
    }

    // Rounded on top, square at the bottom: the lower half of the rounded bar is cut off.
    Item {
        objectName: "tabIndicator"
        visible: root.selected
        x: 8
        y: root.height - 3
        width: root.width - 16
        height: 3
        clip: true

        Rectangle {
            width: parent.width
            height: 6
            radius: 1.5
            color: FluentTheme.colors.brandBackground
        }
    }
}
