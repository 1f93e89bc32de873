import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The outcome of a sign-out, centred near the bottom of the window: whether the service was told
// or only this device was signed out. It stays until its close button or four seconds, whichever
// comes first. It fills the window, so it outlives the move to the sign-in page; its host
// calls `show` with each sign-out's outcome.
Item {
    id: root

    // Set by AppScope.signedOut; null while there is nothing to say.
    property var serviceNotified: null
    property int shownFor: 4000

    function show(notified) {
        root.serviceNotified = notified;
        hideTimer.restart();
    }

    function dismiss() {
        hideTimer.stop();
        root.serviceNotified = null;
    }

    objectName: "signOutNotice"
    visible: root.serviceNotified !== null

    Timer {
        id: hideTimer

        interval: root.shownFor
        onTriggered: root.serviceNotified = null
    }

    Item {
        objectName: "signOutCard"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(480, root.width - 32, row.implicitWidth + 24)
        height: row.implicitHeight + 16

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
                text: root.serviceNotified === true
                    ? (L10n.french ? "Vous êtes déconnecté de cet appareil." : "You have been signed out on this device.")
                    : (L10n.french ? "Déconnexion locale effectuée ; le service n'a pas pu être prévenu."
                                   : "Signed out locally; the service could not be notified.")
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
                appearance: FluentButtonAppearance.Subtle
                tooltip: L10n.french ? "Fermer" : "Close"
                pressAction: () => root.dismiss()
            }
        }
    }
}
