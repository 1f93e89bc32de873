pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The pre-join camera: a placeholder of how the member will arrive (nothing is captured before
// Join now) and a bar to switch the camera and pick which one to use.
Rectangle {
    id: root

    required property MeetingCubit cubit
    required property meetingPalette scenePalette
    // Fixed height of the preview; 0 keeps it at 4:3 of the width.
    property real previewHeight: 0
    readonly property bool cameraOn: root.cubit.state.cameraOn
    readonly property string cameraLabel: L10n.french ? "Caméra" : "Camera"
    readonly property string chooseLabel: L10n.french ? "Choisir une caméra" : "Choose a camera"

    objectName: "meeting-prejoin-camera"
    implicitHeight: column.implicitHeight + 2
    color: FluentTheme.colors.background1
    radius: 14
    clip: true

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        Item {
            objectName: "meeting-prejoin-preview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: root.previewHeight > 0 ? root.previewHeight : width * 3 / 4
            clip: true

            // Top-left to bottom-right corner, within the frame's rounded top corners (inside
            // its border).
            Shape {
                id: gradientFill

                readonly property var stops: MeetingScreens.tileGradient(root.scenePalette,
                    FluentTheme.colors.avatarColors(MeetingScreens.personNameOf(root.cubit.state)).background)
                readonly property real corner: root.radius - 1

                objectName: "meeting-prejoin-preview-fill"
                visible: root.cameraOn
                anchors.fill: parent
                antialiasing: true

                ShapePath {
                    strokeWidth: -1
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: gradientFill.width
                        y2: gradientFill.height
                        GradientStop { position: 0; color: gradientFill.stops[0] }
                        GradientStop { position: 1; color: gradientFill.stops[1] }
                    }
                    startX: gradientFill.corner
                    startY: 0
                    PathLine { x: gradientFill.width - gradientFill.corner; y: 0 }
                    PathArc {
                        x: gradientFill.width
                        y: gradientFill.corner
                        radiusX: gradientFill.corner
                        radiusY: gradientFill.corner
                    }
                    PathLine { x: gradientFill.width; y: gradientFill.height }
                    PathLine { x: 0; y: gradientFill.height }
                    PathLine { x: 0; y: gradientFill.corner }
                    PathArc {
                        x: gradientFill.corner
                        y: 0
                        radiusX: gradientFill.corner
                        radiusY: gradientFill.corner
                    }
                }
            }

            FluentIcon {
                visible: root.cameraOn
                anchors.centerIn: parent
                glyph: 0xF5C0
                size: 48
                color: root.scenePalette.textSecondary
            }

            MeetingNameBadge {
                objectName: "meeting-prejoin-name-badge"
                visible: root.cameraOn
                x: 12
                y: parent.height - height - 12
                name: MeetingScreens.personNameOf(root.cubit.state)
                micOn: root.cubit.state.micOn
            }

            ColumnLayout {
                objectName: "meeting-prejoin-camera-off"
                visible: !root.cameraOn
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 8

                FluentIcon {
                    Layout.alignment: Qt.AlignHCenter
                    glyph: 0xF852
                    size: 24
                    color: FluentTheme.colors.foreground2
                }

                FluentText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: L10n.french ? "Votre caméra est désactivée" : "Your camera is turned off"
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                }
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        Item {
            id: barArea

            objectName: "meeting-prejoin-camera-bar"
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 16

            // The bar's own background, reaching the frame's bottom edge whatever the layout's
            // rounding, and rounded at its lower corners inside the frame's border.
            Rectangle {
                width: barArea.width
                height: column.height - barArea.y
                radius: root.radius - 1
                color: FluentTheme.colors.background2
            }

            // Square where the bar meets the divider.
            Rectangle {
                width: barArea.width
                height: root.radius
                color: FluentTheme.colors.background2
            }

            RowLayout {
                id: bar

                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 12

                FluentSplitButton {
                    id: split

                    objectName: "meeting-prejoin-camera-button"
                    icon: root.cameraOn ? 0xF84C : 0xF851
                    tooltip: root.cameraLabel
                    menuTooltip: root.chooseLabel
                    menuOpen: cameraMenu.menu !== null && cameraMenu.menu.visible
                    pressAction: () => root.cubit.setCamera(!root.cameraOn)
                    menuAction: () => cameraMenu.openFor(split)
                }

                FluentSwitch {
                    objectName: "meeting-prejoin-camera-switch"
                    value: root.cameraOn
                    label: ""
                    semanticLabel: root.cameraLabel
                    changeAction: on => root.cubit.setCamera(on)
                }

                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }

    // The border over the content, so nothing drawn inside covers it.
    Rectangle {
        objectName: "meeting-prejoin-camera-border"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: FluentTheme.colors.stroke2
    }

    FluentMenuHost {
        id: cameraMenu

        objectName: "meeting-prejoin-camera-menu-host"
        component: FluentMenu {
            objectName: "meeting-prejoin-camera-menu"
            minWidth: 220

            FluentMenuHeader {
                text: root.chooseLabel
            }

            FluentMenuItem {
                objectName: "meeting-prejoin-camera-0"
                label: MeetingScreens.cameraLabel(L10n.current, 0)
                checked: MeetingScreens.cameraDeviceOf(root.cubit.state) === 0
                pressAction: () => MeetingScreens.chooseCameraDevice(root.cubit, 0)
            }

            FluentMenuItem {
                objectName: "meeting-prejoin-camera-1"
                label: MeetingScreens.cameraLabel(L10n.current, 1)
                checked: MeetingScreens.cameraDeviceOf(root.cubit.state) === 1
                pressAction: () => MeetingScreens.chooseCameraDevice(root.cubit, 1)
            }
        }
    }
}
