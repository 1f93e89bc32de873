pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The phone shell's bottom bar: Activity, Chat, Teams, Calendar and More in equal widths, the
// current one marked, with the unread counts of activity and chat.
Rectangle {
    id: root

    property string location: ""

    readonly property int highlighted: AppDestination.tabAt(root.location)

    implicitHeight: row.height + 1
    color: FluentTheme.colors.background1

    Rectangle {
        width: parent.width
        height: 1
        color: FluentTheme.colors.stroke2
    }

    RowLayout {
        id: row

        objectName: "mobile-tab-bar"
        y: 1
        width: parent.width
        height: 60
        spacing: 0

        Repeater {
            model: AppDestination.tabs()

            FluentPressable {
                id: tab

                required property int modelData
                readonly property bool current: tab.modelData === root.highlighted
                readonly property string label: AppDestination.labelOf(L10n.current, tab.modelData)
                readonly property color tint: tab.current ? FluentTheme.colors.brandForeground1
                                                          : FluentTheme.colors.foreground3
                readonly property int count: tab.modelData === AppDestination.Activity ? AppScope.badges.activityUnread
                    : tab.modelData === AppDestination.Chat ? AppScope.badges.chat : 0

                objectName: "mobileTab-" + AppDestination.pathOf(tab.modelData).slice(1)
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                restBackground: "transparent"
                hoverBackground: "transparent"
                pressedBackground: FluentTheme.colors.subtleBackgroundPressed
                selectedBackground: "transparent"
                selected: tab.current
                semanticLabel: tab.label
                tapAction: () => AppScope.go(AppDestination.pathOf(tab.modelData))

                contentItem: Item {
                    Rectangle {
                        objectName: "mobile-tab-indicator"
                        visible: tab.current
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 24
                        height: 2
                        radius: 1
                        color: FluentTheme.colors.brandBackground
                    }

                    ColumnLayout {
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 0

                        FluentIcon {
                            Layout.alignment: Qt.AlignHCenter
                            glyph: tab.current ? AppDestination.selectedGlyphOf(tab.modelData)
                                               : AppDestination.glyphOf(tab.modelData)
                            filled: tab.current
                            size: 24
                            color: tab.tint

                            // Made only while there is a count, as the header's.
                            FluentLoader {
                                active: tab.count > 0
                                visible: active
                                x: parent.width + 8 - width
                                y: -6
                                component: CounterBadge {
                                    objectName: "unreadBadge"
                                    count: tab.count
                                }
                            }
                        }

                        FluentText {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.maximumWidth: parent.width - 4
                            Layout.topMargin: 8
                            text: tab.label
                            textStyle: tab.current ? FluentTypography.caption2Strong : FluentTypography.caption2
                            color: tab.tint
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }
    }
}
