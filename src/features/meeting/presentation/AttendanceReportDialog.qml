pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// "Attendance report" of a live meeting, for its moderators: who attended, with a mark for the
// hosts and the time each was present, read once per opening; Copy puts the service's CSV export
// on the clipboard.
//
//     AttendanceReportDialog { id: attendance; cubit: page.cubit }
//     attendance.open()
FluentDialogRoute {
    id: root

    property MeetingCubit cubit: null

    objectName: "meeting-attendance"
    dialog: Component {
        FluentDialog {
            objectName: "meeting-attendance-card"
            preferredWidth: 520
            title: L10n.french ? "Rapport de présence" : "Attendance report"
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "attendance-copy-csv"
                    visible: report.available
                    label: L10n.french ? "Copier" : "Copy"
                    icon: 0xF32B
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => report.copyCsv()
                },
                FluentButton {
                    objectName: "meeting-attendance-close"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]
            Component.onCompleted: report.load()

            AttendanceReport {
                id: report

                objectName: "meeting-attendance-report"
                cubit: root.cubit
            }

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentSpinner {
                    objectName: "meeting-attendance-loading"
                    visible: report.loading
                    Layout.alignment: Qt.AlignHCenter
                    Layout.margins: 24
                }

                FluentText {
                    objectName: "meeting-attendance-failed"
                    visible: !report.loading && !report.available
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                    text: L10n.french ? "Le rapport de présence n'a pas pu être obtenu."
                                      : "Could not get the attendance report."
                }

                Repeater {
                    model: report.entries

                    RowLayout {
                        id: row

                        required property int index
                        required property string displayName
                        required property bool host
                        required property string duration

                        objectName: "meeting-attendance-row-" + row.index
                        Layout.fillWidth: true
                        Layout.bottomMargin: 10
                        spacing: 0

                        FluentIcon {
                            objectName: row.host ? "meeting-attendance-host" : "meeting-attendance-person"
                            glyph: row.host ? 0xF06F : 0xF5BD
                            size: 20
                        }

                        FluentText {
                            objectName: "meeting-attendance-name"
                            Layout.fillWidth: true
                            Layout.leftMargin: 10
                            text: PersonDisplay.displayNameOrUnknown(L10n.current, row.displayName)
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground1
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        FluentText {
                            objectName: "meeting-attendance-duration"
                            Layout.leftMargin: 12
                            text: row.duration
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground1
                        }
                    }
                }
            }
        }
    }
}
