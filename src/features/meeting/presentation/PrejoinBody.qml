pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The pre-join page's scrolling column: header, camera and audio, the relay notice, the
// buttons and the help link, centred and as wide as the layout allows.
Flickable {
    id: root

    required property MeetingCubit cubit
    required property prejoinLayout layout
    required property meetingPalette scenePalette
    required property var joinAction
    required property var cancelAction
    readonly property string helpLabel: L10n.french ? "Avez-vous besoin d'aide ?" : "Need help?"

    objectName: "meeting-prejoin-body"
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * root.layout.margin
    boundsBehavior: Flickable.StopAtBounds
    // A clipping ancestor makes a screen reader read its children cut to what shows: the help
    // link low in the call window was read 1 px high. There, the column scrolls under the page's
    // title bar, drawn over it, and ends at the window's edge, so it needs no clip.
    clip: !CallWindowScope.active

    T.ScrollBar.vertical: FluentScrollBar {}

    ColumnLayout {
        id: column

        x: (root.width - width) / 2
        y: root.layout.margin
        width: root.layout.contentWidth
        spacing: 0

        PrejoinHeader {
            Layout.fillWidth: true
            cubit: root.cubit
            scenePalette: root.scenePalette
        }

        GridLayout {
            objectName: "meeting-prejoin-devices"
            Layout.fillWidth: true
            Layout.topMargin: 24
            columns: root.layout.sideBySide ? 2 : 1
            columnSpacing: 24
            rowSpacing: 24

            PrejoinCameraPanel {
                Layout.preferredWidth: root.layout.cameraWidth
                Layout.fillHeight: root.layout.sideBySide
                Layout.alignment: Qt.AlignTop
                cubit: root.cubit
                scenePalette: root.scenePalette
                previewHeight: root.layout.previewHeight
            }

            PrejoinAudioOptions {
                Layout.preferredWidth: root.layout.audioWidth
                Layout.fillHeight: root.layout.sideBySide
                Layout.alignment: Qt.AlignTop
                cubit: root.cubit
            }
        }

        TurnNotice {
            Layout.fillWidth: true
        }

        GridLayout {
            objectName: "meeting-prejoin-buttons"
            Layout.topMargin: 24
            Layout.fillWidth: root.layout.phone
            Layout.alignment: Qt.AlignRight
            columns: root.layout.phone ? 1 : 2
            columnSpacing: 8
            rowSpacing: 8
            // A phone shows Join now first; elsewhere Cancel stands left of it.
            layoutDirection: Qt.LeftToRight

            FluentButton {
                objectName: "meeting-prejoin-cancel"
                Layout.fillWidth: root.layout.phone
                Layout.row: root.layout.phone ? 1 : 0
                Layout.column: 0
                label: L10n.french ? "Annuler" : "Cancel"
                appearance: FluentButtonAppearance.Subtle
                pressAction: () => root.cancelAction.call(null)
            }

            FluentButton {
                objectName: "meeting-prejoin-join"
                Layout.fillWidth: root.layout.phone
                Layout.row: 0
                Layout.column: root.layout.phone ? 0 : 1
                label: L10n.french ? "Rejoindre maintenant" : "Join now"
                appearance: FluentButtonAppearance.Primary
                pressAction: () => root.joinAction.call(null)
            }
        }

        FluentPressable {
            objectName: "meeting-prejoin-help"
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            borderRadius: 6
            padding: 4
            semanticLabel: root.helpLabel
            accessibleRole: Accessible.Link
            tapAction: () => helpRoute.open()
            hoverBackground: FluentTheme.colors.subtleBackgroundHover

            contentItem: FluentText {
                text: root.helpLabel
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.linkForeground
            }
        }
    }

    PrejoinHelpDialog {
        id: helpRoute
    }
}
