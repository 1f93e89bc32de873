import QtQuick
import QtQuick.Layouts
import Vesk.Design

// The list column of the calls and activity screens: a RailHeader, then the body.
Rectangle {
    id: root

    property string title: ""
    // The list below the header; it fills the rail.
    default property alias body: bodyArea.data
    property alias actions: header.actions
    // The rail's width (callers give 320 on wide windows); negative: the parent's.
    property real railWidth: -1

    implicitWidth: root.railWidth >= 0 ? root.railWidth : parent ? parent.width : 0
    Layout.preferredWidth: root.railWidth >= 0 ? root.railWidth : -1
    Layout.fillWidth: root.railWidth < 0
    Layout.fillHeight: true
    color: FluentTheme.colors.background3

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RailHeader {
            id: header

            title: root.title
        }

        Item {
            id: bodyArea

            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
