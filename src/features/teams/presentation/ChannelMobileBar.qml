pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The compact bar of a channel on the phone: back, the team's avatar, the channel's and the
// team's names, the video meeting and the channel's More.
Rectangle {
    id: root

    property string teamName: ""
    property string channelId: ""
    property string channelName: ""
    property var backAction: null

    objectName: "channel-mobile-bar"
    implicitHeight: 48
    color: FluentTheme.colors.background1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 0

        FluentIconButton {
            objectName: "channel-mobile-back"
            icon: 0xF15B
            tooltip: L10n.french ? "Précédent" : "Back"
            pressAction: root.backAction
            transform: Scale {
                origin.x: 16
                xScale: root.LayoutMirroring.enabled ? -1 : 1
            }
        }

        Item {
            implicitWidth: 8
        }

        FluentAvatar {
            name: root.teamName
            size: 28
        }

        Item {
            implicitWidth: 10
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            FluentText {
                objectName: "channel-mobile-name"
                Layout.fillWidth: true
                text: root.channelName
                textStyle: FluentTypography.subtitle2
                lineHeight: Math.round(FluentTypography.subtitle2.size * 1.25)
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentText {
                Layout.fillWidth: true
                text: root.teamName
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        FluentIconButton {
            objectName: "channel-mobile-video"
            icon: 0xF84C
            tooltip: L10n.french ? "Appel vidéo" : "Video call"
            pressAction: () => AppScope.openMeeting(root.channelId, root.channelName, true)
        }

        // The channel's menu opens a screen that comes later: in place, not yet usable.
        FluentIconButton {
            objectName: "channel-mobile-more"
            icon: 0xE824
            tooltip: L10n.french ? "Autres options" : "More options"
        }
    }

    FluentDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
