import QtQuick
import QtQuick.Layouts
import Vesk.Core
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The organisation's access policy refused to renew the member's access: the member stays signed
// in and is told why nothing works, until Dismiss or a new session clears the refusal. Place it
// last, across the top of the window; it takes no room without a refusal.
Item {
    id: root

    property Session session: AppScope.session

    readonly property string code: root.session !== null ? root.session.refusPolitique : ""

    objectName: "policy-denied-banner"
    visible: root.code !== ""
    implicitHeight: root.visible ? card.implicitHeight + 24 : 0
    height: root.implicitHeight

    Rectangle {
        id: card

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        implicitHeight: row.implicitHeight + 24
        radius: 10
        color: FluentTheme.colorScheme.errorContainer

        Behavior on color {
            ColorAnimation { duration: 200 }
        }

        RowLayout {
            id: row

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 12

            FluentIcon {
                Layout.alignment: Qt.AlignTop
                glyph: 0xF6C3
                size: 24
                color: FluentTheme.colorScheme.onErrorContainer
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2

                FluentText {
                    objectName: "policyDeniedTitle"
                    Layout.fillWidth: true
                    text: L10n.french ? "Accès refusé par votre organisation" : "Access denied by your organization"
                    textStyle: FluentTypography.body1Strong
                    color: FluentTheme.colorScheme.onErrorContainer
                    wrapMode: Text.Wrap
                }

                FluentText {
                    objectName: "policyDeniedExplanation"
                    Layout.fillWidth: true
                    text: root.code === "access_policy_denied"
                        ? (L10n.french ? "Votre réseau n’est pas autorisé par la politique d’accès de votre organisation. Votre session est conservée : réessayez depuis un réseau autorisé."
                                       : "Your network is not allowed by your organization’s access policy. Your session is kept: try again from an allowed network.")
                        : root.code === "mfa_enrollment_required"
                        ? (L10n.french ? "Votre organisation exige un second facteur (MFA) qui n’est pas encore configuré sur votre compte."
                                       : "Your organization requires a second factor (MFA) that is not enrolled on your account yet.")
                        : (L10n.french ? "Votre organisation a refusé l’accès. Votre session est conservée : réessayez depuis un réseau autorisé."
                                       : "Your organization denied access. Your session is kept: try again from an allowed network.")
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colorScheme.onErrorContainer
                    wrapMode: Text.Wrap
                }
            }

            FluentButton {
                objectName: "policy-denied-dismiss"
                Layout.alignment: Qt.AlignTop
                label: L10n.french ? "Fermer" : "Dismiss"
                appearance: FluentButtonAppearance.Transparent
                pressAction: root.session !== null ? () => root.session.effacerRefusPolitique() : null
            }
        }
    }
}
