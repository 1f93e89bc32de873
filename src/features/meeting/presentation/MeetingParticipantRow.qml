import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// A person of the participants panel, present or invited: avatar, name, microphone and camera
// (not for an invitee), and the Ring and More options buttons when it has them.
Item {
    id: root

    required property string userId
    required property var person
    required property string label
    required property bool micOn
    required property bool cameraOn
    required property bool invited
    required property bool ringable
    required property bool hasMenu

    // Ring pressed; the participant menu asked for, to open at `anchor`.
    signal ring
    signal menu(Item anchor)

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 0

        FluentPersonAvatar {
            person: root.person
            size: 32
        }

        FluentText {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            text: root.label
            textStyle: FluentTypography.body1
            color: root.invited ? FluentTheme.colors.foreground2 : FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentIcon {
            objectName: "meeting-participant-mic"
            visible: !root.invited
            Layout.leftMargin: 8
            glyph: root.micOn ? 0xE7F9 : 0xE7FE
            size: 16
            color: root.micOn ? FluentTheme.colors.foreground2 : FluentTheme.colors.dangerForeground
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: root.micOn ? (L10n.french ? "Micro" : "Mic") : (L10n.french ? "Micro coupé" : "Muted")
        }

        FluentIcon {
            objectName: "meeting-participant-camera"
            visible: !root.invited
            Layout.leftMargin: 8
            glyph: root.cameraOn ? 0xF84C : 0xF851
            size: 16
            color: FluentTheme.colors.foreground2
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: L10n.french ? "Caméra" : "Camera"
        }

        FluentIconButton {
            objectName: "meeting-ring-" + root.userId
            visible: root.ringable
            Layout.leftMargin: 4
            icon: 0xE01A
            tooltip: L10n.french ? "Faire sonner" : "Ring"
            pressAction: () => root.ring()
        }

        FluentIconButton {
            id: more

            objectName: "meeting-participant-more-" + root.userId
            visible: root.hasMenu
            Layout.leftMargin: 4
            icon: 0xE824
            tooltip: L10n.french ? "Autres options" : "More options"
            pressAction: () => root.menu(more)
        }
    }
}
