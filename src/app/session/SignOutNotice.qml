import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The outcome of a sign-out, centred near the bottom of the window: whether the service was told
// or only this device was signed out, in the language of the moment it is shown. It goes after
// four seconds or at its close button, whichever comes first; a second dismissal does nothing.
// It fills the window, so it outlives the move to the sign-in page; its host calls `show` with
// each sign-out's outcome.
Item {
    id: root

    // "" while there is nothing to say.
    property string message: ""
    property int shownFor: 4000
    readonly property bool counting: hideTimer.running

    function show(serviceNotified) {
        root.message = ShellWording.signedOut(L10n.current, serviceNotified);
        hideTimer.restart();
    }

    function dismiss() {
        hideTimer.stop();
        root.message = "";
    }

    objectName: "signOutNotice"
    visible: root.message !== ""

    Timer {
        id: hideTimer

        interval: root.shownFor
        onTriggered: root.dismiss()
    }

    Item {
        objectName: "signed-out-banner"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(480, root.width - 32, row.implicitWidth + 24)
        height: row.implicitHeight + 16
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.message

        FluentShadow {
            anchors.fill: parent
            anchors.margins: -extent
            kind: FluentShadow.Menu
            radius: 14
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: FluentTheme.colors.background1
            border.width: 1
            border.color: FluentTheme.colors.stroke1
        }

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 12

            FluentText {
                objectName: "signOutMessage"
                Layout.fillWidth: true
                text: root.message
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }

            FluentIconButton {
                objectName: "closeSignOutNotice"
                icon: 0xF369
                size: 16
                appearance: FluentButtonAppearance.Transparent
                tooltip: L10n.french ? "Fermer" : "Close"
                pressAction: () => root.dismiss()
            }
        }
    }
}
