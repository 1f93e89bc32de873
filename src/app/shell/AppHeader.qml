pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The desktop shell's title bar: brand, the destinations with their unread badges, the search
// button, the user's avatar and the window controls. The whole bar moves the window.
Rectangle {
    id: root

    property string location: ""

    readonly property int current: AppDestination.at(root.location)
    readonly property var me: AppScope.sessionCubit !== null ? AppScope.sessionCubit.state : null

    implicitHeight: 52
    color: FluentTheme.colors.headerBackground

    WindowDragArea {
        anchors.fill: parent

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            spacing: 0

            Image {
                objectName: "brandMark"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                source: BundledImages.url("brand/quenorvesk-56.png")
                sourceSize.width: 56
                sourceSize.height: 56
                Accessible.role: Accessible.Graphic
                Accessible.name: "QuenorVesk"

                HoverHandler {
                    id: brandHover
                }

                FluentLoader {
                    active: brandHover.hovered
                    component: FluentToolTip {
                        parent: brandHover.parent
                        text: "QuenorVesk"
                        visible: true
                    }
                }
            }

            // As wide as its items, so the free part of the bar stays a drag handle; it scrolls,
            // and takes the pointer, only when the items do not fit.
            Flickable {
                objectName: "headerNav"
                Layout.leftMargin: 8
                Layout.fillWidth: true
                Layout.preferredWidth: navRow.width
                Layout.maximumWidth: navRow.width
                Layout.fillHeight: true
                contentWidth: navRow.width
                interactive: contentWidth > width
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Row {
                    id: navRow

                    height: parent.height

                    Repeater {
                        model: AppDestination.destinations()

                        HeaderNavItem {
                            required property int modelData

                            destination: modelData
                            current: modelData === root.current
                            count: modelData === AppDestination.Activity ? AppScope.badges.activityUnread
                                : modelData === AppDestination.Chat ? AppScope.badges.chat : 0
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
            }

            TitleBarSearchButton {
                Layout.leftMargin: 12
                compact: Breakpoints.compactSearchButton(root.width)
            }

            FluentPressable {
                id: avatarButton

                objectName: "title-bar-avatar"
                Layout.leftMargin: 8
                padding: 4
                borderRadius: 16
                restBackground: "transparent"
                hoverBackground: FluentTheme.colors.headerBackgroundHover
                pressedBackground: FluentTheme.colors.headerBackgroundPressed
                tooltip: L10n.french ? "Profil" : "Profile"
                semanticLabel: avatarButton.tooltip
                tapAction: () => ShellRequests.openPresenceMenu(avatarButton)
                contentItem: FluentAvatar {
                    objectName: "headerAvatar"
                    size: 28
                    name: PersonDisplay.displayNameOrUnknown(L10n.current, root.me !== null ? root.me.name : "")
                    presence: root.me !== null ? root.me.presence : null
                }
            }

            WindowControls {
                Layout.leftMargin: 8
                glyphColor: "#FFFFFFFF"
                hoverFill: FluentTheme.colors.headerBackgroundHover
                pressedFill: FluentTheme.colors.headerBackgroundHover
                french: L10n.french
            }
        }
    }
}
