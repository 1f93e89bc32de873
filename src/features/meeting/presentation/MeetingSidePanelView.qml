pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The frame of the in-meeting side panel: the body of the open panel (chat, participants, apps
// or the sample app) under a title bar with More options, Detach and Close. Docked beside the
// stage it has the title bar and a left border; in the phone's bottom sheet it has neither, the
// sheet's own dismissal closing it. It keeps no state: a new body each time the panel changes.
Rectangle {
    id: root

    required property MeetingCubit cubit
    required property InMeetingScene scene
    // A MeetingSidePanel position: 0 none, 1 chat, 2 participants, 3 apps, 4 the sample app.
    property int panel: 0
    property var closeAction: null
    // Run once the quick poll's answer was sent.
    property var pollAnsweredAction: null
    // Shows a text in the scene's transient notice.
    property var noticeAction: null
    property bool docked: true

    readonly property string title: MeetingPanelRules.title(L10n.current, root.panel)

    function notify(text: string) {
        if (root.noticeAction !== null)
            root.noticeAction.call(null, text);
    }

    function pollAnswered() {
        if (root.pollAnsweredAction !== null)
            root.pollAnsweredAction.call(null);
    }

    function close() {
        if (root.closeAction !== null)
            root.closeAction.call(null);
    }

    function detach() {
        detachHost.active = true;
        detachHost.dialog.open();
    }

    objectName: "meeting-side-panel"
    implicitWidth: root.docked ? 320 : 0
    color: FluentTheme.colors.background1

    Rectangle {
        visible: root.docked
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: FluentTheme.colors.stroke2
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.docked ? 1 : 0
        spacing: 0

        Item {
            objectName: "meeting-side-panel-title-bar"
            visible: root.docked
            Layout.fillWidth: true
            Layout.preferredHeight: 48

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 0

                FluentText {
                    objectName: "meeting-side-panel-title"
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: FluentTypography.subtitle2
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentIconButton {
                    id: moreButton

                    objectName: "meeting-side-panel-more"
                    icon: 0xE824
                    tooltip: L10n.french ? "Autres options" : "More options"
                    pressAction: () => headerMenu.openFor(moreButton)
                }

                FluentIconButton {
                    objectName: "meeting-side-panel-detach"
                    icon: 0xF8BD
                    tooltip: L10n.french ? "Détacher" : "Detach"
                    pressAction: () => root.detach()
                }

                FluentIconButton {
                    objectName: "meeting-side-panel-close"
                    icon: 0xF369
                    tooltip: L10n.french ? "Fermer" : "Close"
                    pressAction: () => root.close()
                }
            }

            FluentDivider {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
            }
        }

        FluentLoader {
            objectName: "meeting-side-panel-body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            fill: true
            component: root.panel === 1 ? chatBody
                     : root.panel === 2 ? participantsBody
                     : root.panel === 3 ? appsBody
                     : root.panel === 4 ? appBody
                     : null
        }
    }

    Component {
        id: chatBody

        MeetingChatPanel {
            cubit: root.cubit
            noticeAction: text => root.notify(text)
        }
    }

    // The participants panel with the dialogs its buttons open; their answers go back to it.
    Component {
        id: participantsBody

        MeetingParticipantsPanel {
            id: participants

            objectName: "meeting-participants-panel"
            cubit: root.cubit
            scene: root.scene
            onNotice: text => root.notify(text)
            onAddPeopleRequested: excludedIds => addPeopleDialog.openFor(excludedIds)
            onInvitePeopleRequested: invitePeopleDialog.openFor(participants.inviteCandidates())
            onAttendanceReportRequested: attendanceDialog.open()

            AddPeopleDialog {
                id: addPeopleDialog

                cubit: root.cubit
                onAccepted: choice => participants.addPeople(choice.people, choice.emails)
            }

            InvitePeopleDialog {
                id: invitePeopleDialog

                onAccepted: people => participants.invitePeople(people)
            }

            AttendanceReportDialog {
                id: attendanceDialog

                cubit: root.cubit
            }
        }
    }

    Component {
        id: appsBody

        MeetingAppsPanel {
            cubit: root.cubit
            pollAnsweredAction: () => root.pollAnswered()
        }
    }

    Component {
        id: appBody

        MeetingAppPanel {
            pollAnsweredAction: () => root.pollAnswered()
        }
    }

    FluentMenuHost {
        id: headerMenu

        component: FluentMenu {
            objectName: "meeting-side-panel-menu"
            minWidth: 180
            alignRight: true

            FluentMenuItem {
                objectName: "meeting-side-panel-menu-detach"
                label: L10n.french ? "Détacher" : "Detach"
                icon: 0xF8BD
                pressAction: () => root.detach()
            }

            FluentMenuItem {
                objectName: "meeting-side-panel-menu-close"
                label: L10n.french ? "Fermer" : "Close"
                icon: 0xF369
                pressAction: () => root.close()
            }
        }
    }

    FluentLoader {
        id: detachHost

        readonly property MeetingDetachPanelDialog dialog: detachHost.object as MeetingDetachPanelDialog

        active: false
        component: MeetingDetachPanelDialog {}
    }
}
