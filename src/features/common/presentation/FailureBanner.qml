import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A failed load above a list: the message, at most two lines, and a button that calls
// `action` (callers pass "Retry" / "Réessayer" and their reload). It neither hides nor retries
// by itself.
Rectangle {
    id: root

    property string message: ""
    property string actionLabel: ""
    property var action: null

    implicitHeight: row.implicitHeight + 16 + 1
    Layout.fillWidth: true
    color: FluentTheme.colors.dangerBackground

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -0.5
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 8

        FluentIcon {
            glyph: 0xF869
            size: 16
            color: FluentTheme.colors.dangerForeground
        }

        FluentText {
            objectName: "failureMessage"
            Layout.fillWidth: true
            text: root.message
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground1
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        FluentButton {
            objectName: "failureAction"
            label: root.actionLabel
            appearance: FluentButtonAppearance.Secondary
            pressAction: root.action
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
