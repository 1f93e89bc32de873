pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The page of "/settings": one section at a time, chosen in the navigation column (640 pixels
// and wider) or in the phone's list of sections. The route's "section" picks the first one.
// The page owns the settings' state holder while it is shown; every section changes the
// settings through it.
Rectangle {
    id: root

    // The route's "section", read once when the page is made.
    property string sectionName: AppScope.router !== null ? AppScope.router.params.section : ""
    // -1 for none: the General section on wide windows, the list of sections on the phone.
    property int selected: -1
    // The app whose notification alerts are open, "" for none.
    property string openApp: ""
    // The app catalogue (objects with `id` and `name`), empty in this build.
    property var catalogue: []
    readonly property string appName: SettingsSections.appName(root.catalogue, root.openApp)
    readonly property bool phone: Breakpoints.isPhone(root.width)
    readonly property int shown: root.selected >= 0 ? root.selected : 0
    readonly property int notificationsSection: SettingsSections.fromName("notifications")
    readonly property Component content: root.openApp !== "" && root.shown === root.notificationsSection ? appAlerts
        : [general, accounts, privacy, notifications, appearance, calls, captions, devices, files, appPermissions,
           about][root.shown]
    readonly property bool canGoBack: root.openApp !== "" || (root.phone && root.selected >= 0)

    function select(section) {
        root.openApp = "";
        root.selected = section;
    }

    // The phone's Back: the open app first, then the section.
    function back() {
        if (root.openApp !== "")
            root.openApp = "";
        else
            root.selected = -1;
    }

    function onEscape(event) {
        event.accepted = root.canGoBack;
        if (root.canGoBack)
            root.back();
    }

    objectName: "SettingsPage"
    color: FluentTheme.colors.background2
    Component.onCompleted: root.selected = SettingsSections.fromName(root.sectionName)
    Keys.onEscapePressed: event => root.onEscape(event)

    // The page's state holder; it reads the launch-at-sign-in registration back at once.
    readonly property SettingsCubit cubit: SettingsCubit {
        id: holder

        Component.onCompleted: holder.relire()
    }

    Component { id: general; GeneralSection { settings: root.cubit } }
    Component { id: accounts; AccountsSection { settings: root.cubit } }
    Component { id: privacy; PrivacySection { settings: root.cubit } }
    Component {
        id: notifications

        NotificationsSection {
            settings: root.cubit
            catalogue: root.catalogue
            openApp: appId => root.openApp = appId
        }
    }
    Component { id: appearance; AppearanceSection { settings: root.cubit } }
    Component { id: calls; CallsSection { settings: root.cubit } }
    Component { id: captions; CaptionsSection { settings: root.cubit } }
    Component { id: devices; DevicesSection { settings: root.cubit } }
    Component { id: files; FilesSection { settings: root.cubit } }
    Component { id: appPermissions; AppPermissionsSection { settings: root.cubit } }
    Component { id: about; AboutSection { settings: root.cubit } }
    Component { id: appAlerts; NotificationsAppSubPage { settings: root.cubit; appId: root.openApp } }

    // Wide windows: the navigation beside the heading and the section.
    RowLayout {
        objectName: "settingsDesktopLayout"
        visible: !root.phone
        anchors.fill: parent
        spacing: 0

        SettingsNav {
            id: nav

            objectName: "settingsNav"
            Layout.fillHeight: true
            Layout.preferredWidth: 190
            current: root.shown
            selectAction: section => root.select(section)
            resetNotifications: () => root.cubit.resetNotifications()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The heading: the section's label, or the way back from an app's alerts.
            RowLayout {
                objectName: "settingsHeading"
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                Layout.topMargin: 20
                Layout.bottomMargin: 12
                spacing: 4

                FluentText {
                    objectName: "settingsHeadingTitle"
                    visible: root.appName === ""
                    Layout.fillWidth: true
                    text: SettingsSections.label(L10n.french, root.shown)
                    textStyle: FluentTypography.subtitle1
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                FluentPressable {
                    objectName: "settings-breadcrumb-root"
                    visible: root.appName !== ""
                    borderRadius: 6
                    padding: 2
                    semanticLabel: L10n.french ? "Notifications et activité" : "Notifications and activity"
                    tapAction: () => root.openApp = ""
                    contentItem: FluentText {
                        text: L10n.french ? "Notifications et activité" : "Notifications and activity"
                        textStyle: FluentTypography.subtitle1
                        color: FluentTheme.colors.linkForeground
                    }
                }

                FluentIcon {
                    visible: root.appName !== ""
                    glyph: 0xF2B0
                    size: 20
                    color: FluentTheme.colors.foreground2
                }

                FluentText {
                    objectName: "settingsBreadcrumbApp"
                    visible: root.appName !== ""
                    Layout.fillWidth: true
                    text: root.appName
                    textStyle: FluentTypography.subtitle1
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            SettingsScroller {
                objectName: "settingsDesktopContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: !root.phone
                content: root.content
                maxWidth: 760
            }
        }
    }

    // Phone: the top bar over the list of sections, or over one section with a Back button.
    ColumnLayout {
        objectName: "settingsPhoneLayout"
        visible: root.phone
        anchors.fill: parent
        spacing: 0

        MobileTopBar {
            objectName: "settingsTopBar"
            Layout.fillWidth: true
            title: root.selected < 0 ? (L10n.french ? "Paramètres" : "Settings")
                : root.appName !== "" ? root.appName : SettingsSections.label(L10n.french, root.selected)
            showAvatar: false
            showSearch: false
            showDivider: true
            leading: root.selected >= 0 ? backButton : null
        }

        SettingsScroller {
            objectName: "settingsPhoneContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.phone
            content: root.selected >= 0 ? root.content : sectionList
        }
    }

    FluentIconButton {
        id: backButton

        objectName: "settingsBack"
        visible: root.phone && root.selected >= 0
        icon: 0xF15B
        size: 20
        tooltip: L10n.french ? "Précédent" : "Back"
        pressAction: () => root.back()
    }

    // The phone's list of the eleven sections.
    Component {
        id: sectionList

        SettingsCard {
            id: list

            objectName: "settingsSectionList"
            // The row that has (or last had) the keyboard.
            property int focusedSection: 0

            Keys.onUpPressed: (rows.itemAt(SettingsSections.step(list.focusedSection, -1)) as SettingsRow).pressable.forceActiveFocus(Qt.TabFocusReason)
            Keys.onDownPressed: (rows.itemAt(SettingsSections.step(list.focusedSection, 1)) as SettingsRow).pressable.forceActiveFocus(Qt.TabFocusReason)

            Repeater {
                id: rows

                model: SettingsSections.all()

                SettingsRow {
                    id: sectionRow

                    required property int modelData

                    objectName: "settings-section-" + SettingsSections.name(sectionRow.modelData)
                    divider: sectionRow.modelData > 0
                    label: SettingsSections.label(L10n.french, sectionRow.modelData)
                    icon: SettingsSections.icon(sectionRow.modelData)
                    chevron: true
                    tapAction: () => root.select(sectionRow.modelData)
                    pressable.onActiveFocusChanged: if (sectionRow.pressable.activeFocus) list.focusedSection = sectionRow.modelData
                }
            }
        }
    }
}
