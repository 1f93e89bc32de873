import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A row of a rail: the leading avatar or icon, the title above the subtitle, and a trailing
// element. `trailingBuilder(state)` may give another element for the row's hover and press
// state ({hovered, pressed}), for example an action button in place of the time while hovered.
Item {
    id: root

    property Item leading: null
    property Item title: null
    property Item subtitle: null
    property Item trailing: null
    // A function of {hovered, pressed} giving a Component, or null to show `trailing`.
    property var trailingBuilder: null
    property bool selected: false
    property var tapAction: null
    property string semanticLabel: ""

    readonly property Component builtTrailing: root.trailingBuilder !== null
        ? root.trailingBuilder.call(null, ({ hovered: row.hovered, pressed: row.pressed })) : null

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight
    Layout.fillWidth: true

    FluentPressable {
        id: row

        x: 4
        width: parent.width - 8
        borderRadius: 6
        selectedBackground: FluentTheme.colors.background1
        borderWidth: 1
        borderColor: FluentTheme.colors.strokeTransparent
        selectedBorderColor: FluentTheme.colors.strokeSubtle
        leftPadding: 15
        rightPadding: 15
        topPadding: FluentTheme.density === FluentDensity.Compact ? 3 : 5
        bottomPadding: FluentTheme.density === FluentDensity.Compact ? 3 : 5
        semanticLabel: root.semanticLabel
        selected: root.selected
        tapAction: root.tapAction

        contentItem: RowLayout {
            spacing: 0

            FluentSlot {
                Layout.minimumHeight: 36
                item: root.leading
            }

            // The title and subtitle get the column's width, so long texts elide.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.alignment: Qt.AlignVCenter
                spacing: 0

                FluentSlot {
                    Layout.fillWidth: true
                    item: root.title
                    fillWidth: true
                }

                FluentSlot {
                    Layout.fillWidth: true
                    item: root.subtitle
                    fillWidth: true
                }
            }

            FluentLoader {
                objectName: "builtTrailing"
                visible: root.builtTrailing !== null
                active: root.builtTrailing !== null
                Layout.leftMargin: 8
                component: root.builtTrailing
            }

            FluentSlot {
                visible: root.builtTrailing === null && root.trailing !== null
                Layout.leftMargin: 8
                item: root.trailing
            }
        }
    }
}
