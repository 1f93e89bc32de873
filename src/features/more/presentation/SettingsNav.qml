pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The settings navigation of wide windows, 190 wide: the title, the scrolling entries with a
// divider after Appearance, and About alone at the bottom. The arrows move between the entries,
// Enter or Space opens one. The Notifications entry offers "Reset all" in its options menu.
Rectangle {
    id: root

    property int current: 0
    property var selectAction: null
    property var resetNotifications: null
    // The entry that has (or last had) the keyboard.
    property int focusedSection: root.current
    readonly property int notificationsSection: SettingsSections.fromName("notifications")
    // The Notifications entry, which carries the options button; set by the entry once made.
    property SettingsNavEntry notificationsEntry: null

    function entryFor(section) {
        return section < 5 ? firstEntries.itemAt(section) : section < 10 ? secondEntries.itemAt(section - 5) : aboutEntry;
    }

    implicitWidth: 190
    color: FluentTheme.colors.background1

    Keys.onUpPressed: root.entryFor(SettingsSections.step(root.focusedSection, -1)).forceActiveFocus(Qt.TabFocusReason)
    Keys.onDownPressed: root.entryFor(SettingsSections.step(root.focusedSection, 1)).forceActiveFocus(Qt.TabFocusReason)

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: FluentTheme.colors.stroke2
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        FluentText {
            objectName: "settingsNavTitle"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 12
            text: L10n.french ? "Paramètres" : "Settings"
            textStyle: FluentTypography.headerTitle
            color: FluentTheme.colors.foreground1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: entries.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: entries

                x: 8
                width: parent.width - 16
                spacing: 2

                Repeater {
                    id: firstEntries

                    model: SettingsSections.navigationFirst()

                    SettingsNavEntry {
                        id: entry

                        required property int modelData

                        section: entry.modelData
                        current: root.current === entry.modelData
                        selectAction: root.selectAction
                        onActiveFocusChanged: if (entry.activeFocus) root.focusedSection = entry.section
                        trailing: entry.modelData === root.notificationsSection ? optionsButton : null
                        Component.onCompleted: if (entry.modelData === root.notificationsSection) root.notificationsEntry = entry
                    }
                }

                FluentDivider {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                }

                Repeater {
                    id: secondEntries

                    model: SettingsSections.navigationSecond()

                    SettingsNavEntry {
                        id: secondEntry

                        required property int modelData

                        section: secondEntry.modelData
                        current: root.current === secondEntry.modelData
                        selectAction: root.selectAction
                        onActiveFocusChanged: if (secondEntry.activeFocus) root.focusedSection = secondEntry.section
                    }
                }
            }
        }

        SettingsNavEntry {
            id: aboutEntry

            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 12
            Layout.topMargin: 4
            section: SettingsSections.fromName("about")
            current: root.current === aboutEntry.section
            selectAction: root.selectAction
            onActiveFocusChanged: if (aboutEntry.activeFocus) root.focusedSection = aboutEntry.section
        }
    }

    // The options of the Notifications entry, placed in its end slot.
    FluentIconButton {
        id: optionsButton

        objectName: "settings-nav-notifications-menu"
        visible: root.notificationsEntry !== null
            && (root.notificationsEntry.hovered || root.notificationsEntry.current || optionsButton.activeFocus
            || (optionsMenu.menu !== null && optionsMenu.menu.visible))
        icon: 0xE823
        size: 16
        padding: 2
        tooltip: L10n.french ? "Options de la section" : "Section options"
        pressAction: () => optionsMenu.openFor(optionsButton)
    }

    FluentMenuHost {
        id: optionsMenu

        component: FluentMenu {
            objectName: "settings-notifications-options-menu"
            alignRight: true

            FluentMenuItem {
                objectName: "settings-reset-all"
                label: L10n.french ? "Tout réinitialiser" : "Reset all"
                pressAction: () => root.resetNotifications.call(null)
            }
        }
    }
}
