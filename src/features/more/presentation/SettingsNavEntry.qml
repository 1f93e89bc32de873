import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// One entry of the settings navigation, 32 high: the section's icon, its label on one line and
// a 20-wide slot at the end (the options button of Notifications).
FluentPressable {
    id: root

    property int section: 0
    property bool current: false
    property Item trailing: null
    property var selectAction: null

    objectName: "settings-nav-" + SettingsSections.name(root.section)
    Layout.fillWidth: true
    implicitHeight: 32
    borderRadius: 6
    selected: root.current
    semanticLabel: SettingsSections.label(L10n.french, root.section)
    focusPolicy: Qt.StrongFocus
    leftPadding: 8
    rightPadding: 6
    tapAction: () => root.selectAction.call(null, root.section)

    contentItem: RowLayout {
        spacing: 0

        FluentIcon {
            Layout.rightMargin: 10
            glyph: SettingsSections.icon(root.section)
            size: 16
            color: root.current ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground2
        }

        FluentText {
            objectName: "settingsNavLabel"
            Layout.fillWidth: true
            text: SettingsSections.label(L10n.french, root.section)
            textStyle: root.current ? FluentTypography.body1Strong : FluentTypography.body1
            color: root.current ? FluentTheme.colors.foreground1 : FluentTheme.colors.foreground2
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20

            FluentSlot {
                anchors.centerIn: parent
                item: root.trailing
            }
        }
    }
}
