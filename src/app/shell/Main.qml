import QtQuick
import QtQuick.Controls

// Root window. Shows a placeholder until the application shell takes its place.
ApplicationWindow {
    id: window

    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    // Start-up shows the window once its options are set.
    visible: false
    title: "QuenorVesk"
    color: "#FFF5F5F5"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "QuenorVesk"
            font.family: "Inter"
            font.pixelSize: 28
            font.weight: Font.DemiBold
            color: "#FF242424"
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Text {
                objectName: "presenceGlyph"
                text: "\uF620"
                font.family: "FluentSystemIcons-Filled"
                font.pixelSize: 12
                color: "#FF6BB700"
            }

            Text {
                objectName: "chevronGlyph"
                text: "\uF2A1"
                font.family: "FluentSystemIcons-Regular"
                font.pixelSize: 12
                color: "#FF424242"
            }
        }
    }
}
