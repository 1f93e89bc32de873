pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design

// The tab strip of a canvas header: one tab per label, side by side; a click on tab i calls
// `selectAction(i)`. With `addAction` a plus button ends the strip.
Row {
    id: root

    property var labels: []
    property int selectedIndex: -1
    property var selectAction: null
    property var addAction: null
    property string addTooltip: ""

    height: 52

    Repeater {
        model: root.labels

        FluentTab {
            required property string modelData
            required property int index

            objectName: "tab-" + index
            height: root.height
            label: modelData
            selected: index === root.selectedIndex
            tapAction: root.selectAction !== null ? () => root.selectAction.call(null, index) : null
        }
    }

    FluentPressable {
        objectName: "addTab"
        visible: root.addAction !== null
        height: root.height
        borderRadius: 6
        leftPadding: 12
        rightPadding: 12
        tooltip: root.addTooltip
        semanticLabel: root.addTooltip
        tapAction: root.addAction
        contentItem: Item {
            implicitWidth: 20
            implicitHeight: 20

            FluentIcon {
                anchors.centerIn: parent
                glyph: 0xF109
                size: 20
                color: FluentTheme.colors.foreground2
            }
        }
    }
}
