pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The call ringing for the member, as a card at the top of the routed page: who calls, Decline
// and Join. It follows the incoming-call registry, so it leaves when the call is answered, ends,
// is declined elsewhere, or rings out. Lay it over the page (anchors.fill); it takes no input
// while nothing rings.
Item {
    id: root

    property IncomingCallRegistry registry: AppScope.incomingCalls
    readonly property alias presenter: presenter

    IncomingCallPresenter {
        id: presenter

        objectName: "incomingCallPresenter"
        registry: root.registry
    }

    // Made only while a call rings.
    FluentLoader {
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        active: presenter.ringing
        component: Component {
            Item {
                objectName: "incomingCallBanner"
                implicitWidth: Math.min(520, root.width - 24)
                implicitHeight: content.implicitHeight + 32
                Accessible.role: Accessible.AlertMessage
                Accessible.name: title.text

                FluentDialogCard {
                    anchors.fill: parent
                }

                RowLayout {
                    id: content

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12

                    FluentAvatar {
                        Layout.alignment: Qt.AlignVCenter
                        size: 40
                        name: title.text
                        userId: presenter.callerId
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 0

                        FluentText {
                            id: title

                            objectName: "incomingCallTitle"
                            Layout.fillWidth: true
                            text: presenter.callerName !== "" ? presenter.callerName
                                : PersonDisplay.displayNameOrUnknown(L10n.current, presenter.conversationName)
                            textStyle: FluentTypography.body1Strong
                            color: FluentTheme.colors.foreground1
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        FluentText {
                            objectName: "incomingCallSubtitle"
                            Layout.fillWidth: true
                            text: presenter.callerName !== "" && presenter.conversationName !== "" && presenter.conversationName !== presenter.callerName
                                ? (L10n.french ? "Appel entrant · " : "Incoming call · ") + presenter.conversationName
                                : (L10n.french ? "Appel entrant" : "Incoming call")
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground3
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    FluentButton {
                        objectName: "declineCall"
                        Layout.alignment: Qt.AlignVCenter
                        icon: 0xF247
                        label: L10n.french ? "Refuser" : "Decline"
                        appearance: FluentButtonAppearance.Secondary
                        pressAction: () => presenter.decline()
                    }

                    FluentButton {
                        objectName: "joinCall"
                        Layout.alignment: Qt.AlignVCenter
                        icon: 0xE270
                        label: L10n.french ? "Rejoindre" : "Join"
                        appearance: FluentButtonAppearance.Primary
                        pressAction: () => presenter.join()
                    }
                }
            }
        }
    }
}
