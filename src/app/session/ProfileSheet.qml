pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Core
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The member's own profile in the phone layout's bottom sheet: who is signed in and their status
// message, the presence choice with do-not-disturb durations, and the rows that close the sheet
// with a ProfileSheetAction (ProfileSheetRoute follows it). Shown inside a FluentBottomSheetRoute.
Flickable {
    id: root

    property SessionCubit sessionCubit: AppScope.sessionCubit
    property DndRegistry dnd: AppScope.dnd

    readonly property bool hasSession: root.sessionCubit !== null
    readonly property int presence: root.hasSession ? root.sessionCubit.state.presence : Records.Offline
    // The status message when there is one, else the member's own address (never a made-up one).
    readonly property string secondLine: !root.hasSession ? ""
        : root.sessionCubit.state.hasStatusMessage ? root.sessionCubit.state.statusMessage
        : root.sessionCubit.state.email

    implicitHeight: column.implicitHeight
    contentHeight: column.implicitHeight
    interactive: contentHeight > height
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    component SheetRow: FluentPressable {
        id: row

        property int glyph: 0
        property string label: ""

        Layout.fillWidth: true
        implicitHeight: 44
        borderRadius: 6
        leftPadding: 12
        rightPadding: 12
        semanticLabel: row.label
        contentItem: RowLayout {
            spacing: 12

            FluentIcon {
                glyph: row.glyph
                size: 20
                color: FluentTheme.colors.foreground2
            }

            FluentText {
                Layout.fillWidth: true
                text: row.label
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    ColumnLayout {
        id: column

        width: root.width
        spacing: 0

        RowLayout {
            objectName: "identityRow"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 4
            Layout.bottomMargin: 12
            spacing: 12

            FluentAvatar {
                objectName: "profileAvatar"
                size: 56
                name: PersonDisplay.displayNameOrUnknown(L10n.current, root.hasSession ? root.sessionCubit.state.name : "")
                userId: root.hasSession ? root.sessionCubit.state.userId : ""
                presence: root.presence
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2

                FluentText {
                    objectName: "profileName"
                    Layout.fillWidth: true
                    text: PersonDisplay.displayNameOrUnknown(L10n.current, root.hasSession ? root.sessionCubit.state.name : "")
                    textStyle: FluentTypography.subtitle2
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentText {
                    objectName: "profileSecondLine"
                    visible: root.secondLine !== ""
                    Layout.fillWidth: true
                    text: root.secondLine
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }

                StatusSaveNotice {
                    Layout.fillWidth: true
                    sessionCubit: root.sessionCubit
                }
            }
        }

        FluentDivider {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
        }

        Repeater {
            model: [Records.Available, Records.Busy, Records.DoNotDisturb, Records.Away, Records.Offline]

            FluentPressable {
                id: presenceRow

                required property int modelData
                readonly property bool current: presenceRow.modelData === root.presence

                objectName: "presenceRow-" + presenceRow.modelData
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                implicitHeight: 44
                borderRadius: 6
                leftPadding: 12
                rightPadding: 12
                selected: presenceRow.current
                semanticLabel: Presence.label(L10n.current, presenceRow.modelData)
                tapAction: root.hasSession ? () => ProfileActions.choosePresence(root.sessionCubit, root.dnd, presenceRow.modelData) : null
                contentItem: RowLayout {
                    spacing: 12

                    Item {
                        implicitWidth: 20
                        implicitHeight: 20

                        PresenceBadge {
                            anchors.centerIn: parent
                            status: presenceRow.modelData
                            size: 16
                            color: "transparent"
                        }
                    }

                    FluentText {
                        Layout.fillWidth: true
                        text: presenceRow.semanticLabel
                        textStyle: presenceRow.current ? FluentTypography.body1Strong : FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentIcon {
                        visible: presenceRow.current
                        glyph: 0xE305
                        size: 16
                        color: FluentTheme.colors.brandForeground1
                    }
                }
            }
        }

        // Wrapped from the start of the row (the kit's wrap row aligns to the end, for actions).
        Flow {
            objectName: "dndDurations"
            visible: root.presence === Records.DoNotDisturb && root.dnd !== null
            Layout.fillWidth: true
            Layout.leftMargin: 8 + 44
            Layout.rightMargin: 8
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            spacing: 8

            Repeater {
                model: L10n.french ? ["30 minutes", "1 heure", "2 heures", "Jusqu'à demain"]
                                   : ["30 minutes", "1 hour", "2 hours", "Until tomorrow"]

                FluentFilterPill {
                    required property string modelData
                    required property int index

                    objectName: "dndDuration-" + index
                    label: modelData
                    tapAction: () => ProfileActions.startDnd(root.dnd, index)
                }
            }
        }

        FluentDivider {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }

        SheetRow {
            objectName: "setStatusMessageRow"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            glyph: 0xF3DD
            label: L10n.french ? "Définir un message de statut" : "Set status message"
            tapAction: () => FluentRoute.close(ProfileSheetAction.StatusMessage)
        }

        SheetRow {
            objectName: "notificationsRow"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            glyph: 0xF114
            label: "Notifications"
            tapAction: () => FluentRoute.close(ProfileSheetAction.Notifications)
        }

        SheetRow {
            objectName: "settingsRow"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            glyph: 0xF6A9
            label: L10n.french ? "Paramètres" : "Settings"
            tapAction: () => FluentRoute.close(ProfileSheetAction.Settings)
        }

        // Leaving comes last, after a divider.
        FluentDivider {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 4
        }

        SheetRow {
            objectName: "signOutRow"
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            glyph: 0xEAFA
            label: L10n.french ? "Se déconnecter" : "Sign out"
            tapAction: root.hasSession ? () => FluentRoute.close(ProfileSheetAction.SignOut) : null
        }
    }
}
