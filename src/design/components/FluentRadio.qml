import QtQuick
import QtQuick.Layouts
import Vesk.Design

// One choice of a group: selected when `value` equals `groupValue`. A click calls
// `changeAction(value)`, also when it is already selected; without `changeAction` it ignores
// clicks.
FluentPressable {
    id: root

    property var value: null
    property var groupValue: null
    property var changeAction: null
    property string label: ""

    readonly property bool chosen: FluentLayout.same(root.value, root.groupValue)

    enabled: root.changeAction !== null
    tapAction: () => root.changeAction.call(null, root.value)
    semanticLabel: root.label
    borderRadius: 6
    padding: 4
    accessibleRole: Accessible.RadioButton
    accessibleCheckable: true
    accessibleChecked: root.chosen

    contentItem: RowLayout {
        spacing: 8

        Rectangle {
            objectName: "radioCircle"
            implicitWidth: 16
            implicitHeight: 16
            radius: 8
            color: FluentTheme.colors.background1
            border.width: 1
            border.color: root.chosen ? FluentTheme.colors.brandBackground : FluentTheme.colors.strokeAccessible

            Rectangle {
                anchors.centerIn: parent
                visible: root.chosen
                width: 8
                height: 8
                radius: 4
                color: FluentTheme.colors.brandBackground
            }
        }

        FluentText {
            visible: root.label !== ""
            text: root.label
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.foreground1
        }
    }
}
