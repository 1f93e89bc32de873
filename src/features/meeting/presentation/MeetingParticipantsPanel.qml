pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The people of a meeting, in sections: the lobby and the removed (for a moderator), everyone
// present, the invitees not there yet; then the meeting-wide actions. What is offered follows
// `ParticipantsPanel`; every outcome is told through `notice`. The add-people, invite and
// attendance dialogs belong to the host of the panel: it opens them on the signals below and
// hands their answers to `addPeople` and `invitePeople`.
Item {
    id: root

    required property MeetingCubit cubit
    required property InMeetingScene scene

    // The participant menu's entries and person, taken when More options was pressed.
    property var menuEntries: []
    property string menuUserId: ""

    signal notice(string text)
    // Add people: the dialog must not offer `excludedIds`.
    signal addPeopleRequested(var excludedIds)
    signal invitePeopleRequested
    signal attendanceReportRequested

    // The add-people dialog's choice (Person values or {id, name} records, and addresses).
    function addPeople(people, addresses) {
        panel.addPeople(people, addresses);
    }

    // Whom the demo's invite dialog offers.
    function inviteCandidates() {
        return panel.inviteCandidates();
    }

    // The demo's invite dialog's choice.
    function invitePeople(people) {
        panel.invitePeople(people);
    }

    function openMenu(userId: string, anchor: Item) {
        root.menuEntries = panel.menuEntries(userId);
        root.menuUserId = userId;
        participantMenu.openFor(anchor);
    }

    implicitWidth: 320
    Accessible.role: Accessible.List
    Accessible.name: "Participants"

    ParticipantsPanel {
        id: panel

        cubit: root.cubit
        scene: root.scene
        links: AppScope.createMeetingLinkActions(panel)
        onNotice: text => root.notice(text)
    }

    Flickable {
        id: flick

        objectName: "meeting-participants-list"
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: FluentScrollBar {}

        ColumnLayout {
            id: content

            y: 8
            width: flick.width
            spacing: 0

            MeetingPanelSectionHeader {
                objectName: "meeting-lobby-header"
                visible: panel.lobbyShown
                label: panel.lobbyHeader
            }

            FluentButton {
                objectName: "meeting-lobby-admit-all"
                visible: panel.admitAllShown
                Layout.leftMargin: 12
                Layout.bottomMargin: 4
                label: L10n.french ? "Tout admettre" : "Admit all"
                appearance: FluentButtonAppearance.Secondary
                pressAction: () => panel.admitAll()
            }

            Repeater {
                model: panel.lobby

                delegate: MeetingLobbyRow {
                    id: waiting

                    objectName: "meeting-lobby-" + waiting.userId
                    canDeny: panel.denyShown
                    onAdmit: panel.admit(waiting.userId)
                    onDeny: panel.deny(waiting.userId)
                }
            }

            MeetingPanelSectionHeader {
                objectName: "meeting-ban-header"
                visible: panel.removedShown
                label: panel.removedHeader
            }

            Repeater {
                model: panel.removed

                delegate: MeetingBanRow {
                    id: banned

                    objectName: "meeting-ban-" + banned.userId
                    onReadmit: panel.readmit(banned.userId)
                }
            }

            MeetingPanelSectionHeader {
                objectName: "meeting-present-header"
                label: panel.presentHeader
            }

            Repeater {
                model: panel.present

                delegate: MeetingParticipantRow {
                    id: present

                    objectName: "meeting-participant-" + present.userId
                    onMenu: anchor => root.openMenu(present.userId, anchor)
                }
            }

            MeetingPanelSectionHeader {
                objectName: "meeting-invited-header"
                visible: panel.invitedShown
                label: L10n.french ? "Invités" : "Invited"
            }

            FluentButton {
                objectName: "meeting-ring-all"
                visible: panel.ringAllShown
                Layout.leftMargin: 12
                Layout.bottomMargin: 4
                label: L10n.french ? "Faire sonner tout le monde" : "Ring everyone"
                icon: 0xE01A
                appearance: FluentButtonAppearance.Secondary
                pressAction: () => panel.ring([])
            }

            Repeater {
                model: panel.invited

                delegate: MeetingParticipantRow {
                    id: invitee

                    objectName: "meeting-invited-" + invitee.userId
                    onRing: panel.ring([invitee.userId])
                }
            }

            ColumnLayout {
                objectName: "meeting-participants-actions"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 12
                spacing: 8

                FluentButton {
                    objectName: "meeting-copy-link"
                    visible: panel.copyLinkShown
                    expand: true
                    label: L10n.french ? "Copier le lien de la réunion" : "Copy meeting link"
                    icon: 0xF32B
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => panel.copyLink()
                }

                FluentButton {
                    objectName: "meeting-revoke-link"
                    visible: panel.revokeLinkShown
                    expand: true
                    label: L10n.french ? "Révoquer le lien" : "Revoke link"
                    icon: 0xE773
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => {
                        revokeHost.active = true;
                        revokeHost.object.open();
                    }
                }

                FluentButton {
                    objectName: "meeting-add-people"
                    visible: panel.addPeopleShown
                    expand: true
                    label: L10n.french ? "Ajouter des personnes" : "Add people"
                    icon: 0xF5C2
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.addPeopleRequested(panel.addPeopleExcludedIds())
                }

                FluentButton {
                    objectName: "meeting-attendance-report"
                    visible: panel.attendanceShown
                    expand: true
                    label: L10n.french ? "Rapport de présence" : "Attendance report"
                    icon: 0xF402
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.attendanceReportRequested()
                }

                FluentButton {
                    objectName: "meeting-invite-someone"
                    visible: panel.inviteShown
                    expand: true
                    label: L10n.french ? "Inviter quelqu'un" : "Invite someone"
                    icon: 0xF5C2
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.invitePeopleRequested()
                }
            }
        }
    }

    FluentMenuHost {
        id: participantMenu

        component: FluentMenu {
            objectName: "meeting-participant-menu"
            minWidth: 200
            alignRight: true

            Repeater {
                model: root.menuEntries

                delegate: FluentMenuItem {
                    id: entry

                    required property var modelData

                    objectName: "meeting-participant-" + entry.modelData.action
                    label: entry.modelData.label
                    icon: entry.modelData.icon
                    pressAction: () => panel.choose(entry.modelData.action, root.menuUserId)
                }
            }
        }
    }

    FluentLoader {
        id: revokeHost

        active: false
        component: FluentDialogRoute {
            objectName: "meeting-revoke-dialog"
            onFinished: result => {
                if (result === true && root.visible)
                    panel.revokeLink();
            }
            dialog: Component {
                FluentDialog {
                    title: L10n.french
                        ? "Révoquer le lien de réunion ? Le numéro cessera de fonctionner et les invités déjà entrés sortiront."
                        : "Revoke the meeting link? The number will stop working and guests who already joined will be removed."
                    preferredWidth: 600
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "meeting-revoke-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        },
                        FluentButton {
                            objectName: "meeting-revoke-confirm"
                            label: L10n.french ? "Révoquer le lien" : "Revoke link"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    ]
                }
            }
        }
    }
}
