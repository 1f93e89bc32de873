pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The call ringing for the member, as a card in the top right corner of the routed page: who
// calls, Decline and Join. It follows the incoming-call registry, so it leaves when the call is
// answered, ends, is declined elsewhere, or rings out; each call also raises one desktop
// notification. Lay it over the page (anchors.fill); it takes no input while nothing rings.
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
        anchors.right: parent.right
        anchors.rightMargin: 12
        active: presenter.ringing
        component: Component {
            Item {
                objectName: "incomingCallBanner"
                implicitWidth: Math.min(320, root.width - 24)
                implicitHeight: content.implicitHeight + 32
                Accessible.role: Accessible.AlertMessage
                Accessible.name: title.text

                FluentShadow {
                    anchors.fill: parent
                    anchors.margins: -extent
                    kind: FluentShadow.Dialog
                    radius: 10
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: FluentTheme.colors.background1
                }

                ColumnLayout {
                    id: content

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        FluentAvatar {
                            Layout.alignment: Qt.AlignVCenter
                            size: 40
                            name: presenter.callerName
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
                                                                  : (L10n.french ? "Appel entrant" : "Incoming call")
                                textStyle: FluentTypography.body1Strong
                                color: FluentTheme.colors.foreground1
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }

                            FluentText {
                                objectName: "incomingCallSubtitle"
                                Layout.fillWidth: true
                                visible: presenter.callerName !== ""
                                text: L10n.french ? "Appel entrant" : "Incoming call"
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.foreground3
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        FluentButton {
                            objectName: "declineCall"
                            Layout.preferredWidth: 1
                            expand: true
                            label: L10n.french ? "Refuser" : "Decline"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => presenter.decline()
                        }

                        FluentButton {
                            objectName: "joinCall"
                            Layout.preferredWidth: 1
                            expand: true
                            label: L10n.french ? "Rejoindre" : "Join"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => presenter.join()
                        }
                    }
                }
            }
        }
    }
}
