import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A full-width strip between a shell's header and its content: a glyph and one message on a
// tinted surface with a line below. Empty (no size) while not `shown`.
Rectangle {
    id: root

    property bool shown: false
    property int glyph: 0
    property color glyphColor: FluentTheme.colors.dangerForeground
    property string message: ""
    property color messageColor: FluentTheme.colors.foreground1
    property real horizontalPadding: 16
    property real glyphGap: 8

    visible: root.shown
    implicitHeight: root.shown ? row.implicitHeight + 16 + 1 : 0
    Layout.fillWidth: true
    color: FluentTheme.colors.background3

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        anchors.topMargin: 8
        spacing: root.glyphGap

        FluentIcon {
            Layout.alignment: Qt.AlignTop
            glyph: root.glyph
            size: 16
            color: root.glyphColor
        }

        FluentText {
            objectName: "bannerMessage"
            Layout.fillWidth: true
            text: root.message
            textStyle: FluentTypography.caption1
            color: root.messageColor
            wrapMode: Text.Wrap
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
