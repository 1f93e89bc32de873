import QtQuick
import QtQuick.Templates as T
import Vesk.Design

// The kit's tooltip: shown below its control once the pointer has rested on it.
T.ToolTip {
    id: root

    x: parent ? (parent.width - root.implicitWidth) / 2 : 0
    y: parent ? parent.height + 4 : 0
    margins: 8
    delay: FluentTheme.tooltip.delay
    leftPadding: FluentTheme.tooltip.horizontalPadding
    rightPadding: FluentTheme.tooltip.horizontalPadding
    topPadding: FluentTheme.tooltip.verticalPadding
    bottomPadding: FluentTheme.tooltip.verticalPadding
    implicitWidth: root.implicitContentWidth + root.leftPadding + root.rightPadding
    implicitHeight: root.implicitContentHeight + root.topPadding + root.bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: FluentText {
        text: root.text
        textStyle: FluentTheme.tooltip.textStyle
        color: FluentTheme.tooltip.textColor
        wrapMode: Text.Wrap
    }

    background: Item {
        FluentShadow {
            anchors.fill: parent
            anchors.margins: -extent
            kind: FluentShadow.Tooltip
            radius: FluentTheme.tooltip.radius
        }

        Rectangle {
            anchors.fill: parent
            radius: FluentTheme.tooltip.radius
            color: FluentTheme.tooltip.background
            border.width: FluentTheme.tooltip.borderWidth
            border.color: FluentTheme.tooltip.borderColor
        }
    }
}
