import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The outcome of a sign-out, across the top of the window: whether the service was told or only
// this device was signed out. It stays until Close or four seconds, whichever comes first.
Rectangle {
    id: root

    // Set by AppScope.signedOut; null while there is nothing to say.
    property var serviceNotified: null
    property int shownFor: 4000

    function show(notified) {
        root.serviceNotified = notified;
        hideTimer.restart();
    }

    objectName: "signOutNotice"
    visible: root.serviceNotified !== null
    implicitHeight: root.visible ? row.implicitHeight + 16 : 0
    color: FluentTheme.colors.background3

    Connections {
        target: AppScope
        function onSignedOut(serviceNotified) { root.show(serviceNotified); }
    }

    Timer {
        id: hideTimer

        interval: root.shownFor
        onTriggered: root.serviceNotified = null
    }

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8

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
        }

        FluentButton {
            objectName: "closeSignOutNotice"
            label: L10n.french ? "Fermer" : "Close"
            appearance: FluentButtonAppearance.Subtle
            pressAction: () => root.serviceNotified = null
        }
    }

    FluentDivider {
        anchors.bottom: parent.bottom
        width: parent.width
    }
}
