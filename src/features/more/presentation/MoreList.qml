pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n

// The More list: the member's row, then the rows that lead to the area's pages and dialogs, the
// dark mode and language choices, and sign-out. The arrows move between rows; Enter opens.
Flickable {
    id: root

    property bool phone: false
    property bool active: true
    readonly property var me: AppScope.sessionCubit !== null ? AppScope.sessionCubit.state : null
    readonly property string myName: PersonDisplay.displayNameOrUnknown(L10n.current, root.me !== null ? root.me.name : "")
    // The theme state holder is read when a row is tapped, never kept.
    readonly property bool dark: FluentTheme.dark

    // Opens a dialog route made the first time it is asked for.
    function openRoute(host) {
        if (host.object !== null)
            host.object.open();
        else
            host.active = true;
    }

    contentHeight: column.implicitHeight + 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component SettingsRow: FluentPressable {
        id: row

        property int glyph: 0
        property string label: ""
        property bool danger: false
        property Item trailing: null

        Layout.fillWidth: true
        implicitHeight: 48
        borderRadius: 6
        leftPadding: 12
        rightPadding: 12
        restBackground: "transparent"
        semanticLabel: row.label
        contentItem: RowLayout {
            spacing: 12

            FluentIcon {
                glyph: row.glyph
                size: 20
                color: row.danger ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground2
            }

            FluentText {
                Layout.fillWidth: true
                text: row.label
                textStyle: FluentTypography.body1
                color: row.danger ? FluentTheme.colors.dangerForeground : FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentSlot {
                visible: row.trailing !== null
                item: row.trailing
            }
        }
    }

    component LanguageRow: FluentPressable {
        id: languageRow

        property string label: ""
        property string code: ""

        Layout.fillWidth: true
        implicitHeight: 44
        borderRadius: 6
        leftPadding: 12
        rightPadding: 12
        restBackground: "transparent"
        semanticLabel: languageRow.label
        tapAction: () => FluentRoute.close(languageRow.code)
        contentItem: RowLayout {
            spacing: 8

            FluentText {
                text: languageRow.label
                textStyle: languageRow.selected ? FluentTypography.body1Strong : FluentTypography.body1
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentIcon {
                visible: languageRow.selected
                glyph: 0xF294
                size: 16
                color: FluentTheme.colors.brandForeground1
            }

            Item {
                Layout.fillWidth: true
            }
        }
    }

    component Divider: FluentDivider {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
    }

    ColumnLayout {
        id: column

        y: 4
        width: root.width
        spacing: 0

        FluentPressable {
            id: profileRow

            objectName: "more-profile"
            Layout.fillWidth: true
            implicitHeight: 64
            borderRadius: 6
            leftPadding: 12
            rightPadding: 12
            restBackground: "transparent"
            semanticLabel: root.myName
            KeyNavigation.down: callsRow
            tapAction: () => root.phone ? ShellRequests.openProfile() : ShellRequests.openPresenceMenu(profileRow)
            contentItem: RowLayout {
                spacing: 12

                FluentAvatar {
                    size: 40
                    name: root.myName
                    userId: root.me !== null ? root.me.userId : ""
                    presence: root.me !== null ? root.me.presence : null
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    FluentText {
                        objectName: "more-profile-name"
                        Layout.fillWidth: true
                        text: root.myName
                        textStyle: FluentTypography.body1Strong
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentText {
                        Layout.fillWidth: true
                        text: L10n.french ? "Définir un statut" : "Set status"
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground3
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                FluentIcon {
                    glyph: 0xF2B0
                    size: 16
                    color: FluentTheme.colors.foreground3
                }
            }
        }

        Divider {}

        SettingsRow {
            id: callsRow

            objectName: "more-calls"
            glyph: 0xE270
            label: L10n.french ? "Appels" : "Calls"
            KeyNavigation.up: profileRow
            KeyNavigation.down: filesRow
            tapAction: () => AppScope.go("/calls")
        }

        SettingsRow {
            id: filesRow

            objectName: "more-files"
            glyph: 0xF378
            label: L10n.french ? "Fichiers" : "Files"
            KeyNavigation.up: callsRow
            KeyNavigation.down: appsRow
            tapAction: () => AppScope.go("/files")
        }

        SettingsRow {
            id: appsRow

            objectName: "more-apps"
            glyph: 0xF133
            label: L10n.french ? "Applications" : "Apps"
            KeyNavigation.up: filesRow
            KeyNavigation.down: integrationsRow
            tapAction: () => AppScope.go("/apps")
        }

        SettingsRow {
            id: integrationsRow

            objectName: "more-integrations"
            glyph: 0xE1B8
            label: L10n.french ? "Intégrations" : "Integrations"
            KeyNavigation.up: appsRow
            KeyNavigation.down: savedRow
            tapAction: () => AppScope.go("/integrations")
        }

        SettingsRow {
            id: savedRow

            objectName: "more-saved"
            glyph: 0xF1F5
            label: L10n.french ? "Enregistrés" : "Saved"
            KeyNavigation.up: integrationsRow
            KeyNavigation.down: notificationsRow
            tapAction: () => root.openRoute(savedMessagesHost)
        }

        Divider {}

        SettingsRow {
            id: notificationsRow

            objectName: "more-notifications"
            glyph: 0xF114
            label: "Notifications"
            KeyNavigation.up: savedRow
            KeyNavigation.down: settingsRow
            tapAction: () => AppScope.go("/settings?section=notifications")
        }

        SettingsRow {
            id: settingsRow

            objectName: "more-settings"
            glyph: 0xF6A9
            label: L10n.french ? "Paramètres" : "Settings"
            KeyNavigation.up: notificationsRow
            KeyNavigation.down: darkModeRow
            tapAction: () => AppScope.go("/settings")
        }

        SettingsRow {
            id: darkModeRow

            objectName: "more-dark-mode"
            glyph: 0xE452
            label: L10n.french ? "Mode sombre" : "Dark mode"
            accessibleCheckable: true
            accessibleChecked: root.dark
            KeyNavigation.up: settingsRow
            KeyNavigation.down: languageRow
            tapAction: () => AppScope.themeCubit?.setDarkMode(!root.dark)
            trailing: FluentSwitch {
                objectName: "more-dark-mode-switch"
                value: root.dark
                semanticLabel: L10n.french ? "Mode sombre" : "Dark mode"
                changeAction: dark => AppScope.themeCubit?.setDarkMode(dark)
            }
        }

        SettingsRow {
            id: languageRow

            objectName: "more-language"
            glyph: 0xF4F3
            label: L10n.french ? "Langue" : "Language"
            accessibleExpandable: true
            KeyNavigation.up: darkModeRow
            KeyNavigation.down: helpRow
            tapAction: () => root.phone ? languageSheet.open() : languageMenu.openFor(languageRow)
            trailing: Row {
                spacing: 4

                FluentText {
                    objectName: "more-language-current"
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.french ? "Français" : "English"
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground3
                }

                FluentIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: 0xF2B0
                    size: 16
                    color: FluentTheme.colors.foreground3
                }
            }
        }

        SettingsRow {
            id: helpRow

            objectName: "more-help"
            glyph: 0xF63D
            label: L10n.french ? "Aide" : "Help"
            KeyNavigation.up: languageRow
            KeyNavigation.down: signOutRow
            tapAction: () => root.openRoute(helpHost)
        }

        Divider {}

        SettingsRow {
            id: signOutRow

            objectName: "more-sign-out"
            glyph: 0xEAFA
            label: L10n.french ? "Se déconnecter" : "Sign out"
            danger: true
            KeyNavigation.up: helpRow
            tapAction: () => signOutRoute.open()
        }
    }

    FluentMenuHost {
        id: languageMenu

        objectName: "more-language-menu-host"
        component: FluentMenu {
            objectName: "more-language-menu"
            alignRight: true

            FluentMenuItem {
                objectName: "more-language-fr"
                label: "Français"
                checked: L10n.french
                pressAction: () => AppScope.themeCubit?.setLocaleTag("fr")
            }

            FluentMenuItem {
                objectName: "more-language-en"
                label: "English"
                checked: !L10n.french
                pressAction: () => AppScope.themeCubit?.setLocaleTag("en")
            }
        }
    }

    FluentBottomSheetRoute {
        id: languageSheet

        objectName: "more-language-sheet"
        title: L10n.french ? "Langue" : "Language"
        onFinished: code => { if (code !== undefined) AppScope.themeCubit?.setLocaleTag(code); }
        sheet: Component {
            ColumnLayout {
                spacing: 0

                LanguageRow {
                    objectName: "more-language-sheet-fr"
                    label: "Français"
                    code: "fr"
                    selected: L10n.french
                }

                LanguageRow {
                    objectName: "more-language-sheet-en"
                    label: "English"
                    code: "en"
                    selected: !L10n.french
                }
            }
        }
    }

    SignOutDialogRoute {
        id: signOutRoute

        objectName: "more-sign-out-dialog"
    }

    // The saved messages and help dialogs belong to this module; each is made when first opened.
    FluentLoader {
        id: savedMessagesHost

        active: false
        component: savedMessagesHost.active ? Qt.createComponent("SavedMessagesDialogRoute.qml") : null
        onItemChanged: savedMessagesHost.object?.open()
    }

    FluentLoader {
        id: helpHost

        active: false
        component: helpHost.active ? Qt.createComponent("HelpDialogRoute.qml") : null
        onItemChanged: helpHost.object?.open()
    }
}
