pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// Page of a meeting link ("/meet/<number>?p=<passcode>"): a member joins the meeting's channel
// with the link's passcode, or with the one they type when the link has none; a visitor without
// a session gets the guest join page. The join itself runs in MeetingLinkJoin.
Rectangle {
    id: root

    readonly property routeParams params: AppScope.router !== null ? AppScope.router.params : root.noParams
    property routeParams noParams
    property MeetingLinkJoin join: null
    // The passcode field's text; kept while the prompt comes and goes.
    property string code: ""

    objectName: "MeetingLinkPage"
    color: FluentTheme.colors.background1
    Component.onCompleted: {
        root.join = AppScope.createMeetingLinkJoin(root);
        root.join.start(root.params.number, root.params.p);
    }

    FluentLoader {
        objectName: "meeting-link-guest"
        anchors.fill: parent
        fill: true
        active: root.join !== null && root.join.guest
        component: Component {
            Loader {
                source: PageDirectory.url("GuestJoinPage")
            }
        }
    }

    FluentSpinner {
        objectName: "meeting-link-joining"
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: root.join !== null && !root.join.guest && root.join.step === MeetingLinkJoin.Joining
    }

    ColumnLayout {
        objectName: "meeting-link-refused"
        anchors.centerIn: parent
        width: Math.min(420, root.width - 48)
        visible: root.join !== null && !root.join.guest && root.join.step === MeetingLinkJoin.Refused
        spacing: 16

        FluentText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.french ? "Impossible de rejoindre la réunion." : "Couldn't join the meeting."
            color: FluentTheme.colors.foreground1
            wrapMode: Text.Wrap
        }

        FluentButton {
            objectName: "meeting-link-retry"
            Layout.alignment: Qt.AlignHCenter
            label: L10n.french ? "Réessayer" : "Retry"
            appearance: FluentButtonAppearance.Primary
            pressAction: () => root.join.retry()
        }
    }

    FluentLoader {
        objectName: "meeting-link-prompt"
        anchors.fill: parent
        fill: true
        active: root.join !== null && !root.join.guest && root.join.step === MeetingLinkJoin.CodeMissing
        component: Component {
            Flickable {
                contentWidth: width
                contentHeight: Math.max(height, prompt.implicitHeight + 48)
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: prompt

                    x: (parent.width - width) / 2
                    y: Math.max(24, (parent.height - height) / 2)
                    width: Math.min(420, parent.width - 48)
                    spacing: 0

                    FluentText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.french ? "Rejoindre une réunion" : "Join a meeting"
                        textStyle: FluentTypography.title3
                        color: FluentTheme.colors.foreground1
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.Heading
                    }

                    FluentText {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.french ? "Ce lien ne porte pas le code d'accès. Saisissez-le pour rejoindre la réunion."
                                          : "This link doesn't carry the passcode. Enter it to join the meeting."
                        color: FluentTheme.colors.foreground2
                        wrapMode: Text.Wrap
                    }

                    FluentTextInput {
                        objectName: "meeting-link-code"
                        Layout.fillWidth: true
                        Layout.topMargin: 20
                        label: L10n.french ? "Code d'accès" : "Passcode"
                        hint: L10n.french ? "4 à 32 caractères" : "4 to 32 characters"
                        required: true
                        autofocus: true
                        text: root.code
                        changeAction: text => root.code = text
                        submitAction: text => root.join.submitCode(text)
                    }

                    // The member's passcode was refused: they may correct it here.
                    FluentText {
                        objectName: "meeting-link-code-refused"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: root.join.codeRefused
                        text: L10n.french ? "Impossible de rejoindre la réunion." : "Couldn't join the meeting."
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.dangerForeground
                        wrapMode: Text.Wrap
                    }

                    FluentButton {
                        objectName: "meeting-link-code-submit"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: L10n.french ? "Rejoindre" : "Join"
                        appearance: FluentButtonAppearance.Primary
                        pressAction: root.code.trim() !== "" ? () => root.join.submitCode(root.code) : null
                    }
                }
            }
        }
    }
}
