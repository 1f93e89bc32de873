pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n

// What the chevron of a meeting button offers for a conversation or a channel: join with video,
// join with audio only, and copy the meeting's link where the service has one (`actions` tells:
// it has `supportsMeetingLink`, `fetchMeetingAccess`, `copyText` and answers with
// `meetingAccess`). The outcome of a copy is told on `page`.
Item {
    id: root

    property string conversationId: ""
    // The meeting's title for the call window ("" lets the meeting name itself).
    property string title: ""
    property var actions: null
    property var page: null

    readonly property bool opened: host.menu !== null && host.menu.visible
    readonly property bool offersLink: root.actions !== null && root.actions.supportsMeetingLink(root.conversationId)

    function openFor(anchor) {
        host.openFor(anchor);
    }

    Connections {
        target: root.actions

        function onMeetingAccess(channelId, number, accessCode) {
            if (channelId !== root.conversationId)
                return;
            const link = number !== "" ? AppScope.meetingLink(number, accessCode) : "";
            if (link !== "") {
                root.actions.copyText(link);
                root.page.toast(L10n.french ? "Lien copié" : "Link copied", 2000);
            } else {
                root.page.toast(L10n.french ? "Aucun lien de réunion pour cette conversation."
                                            : "No meeting link for this conversation.", 3000);
            }
        }
    }

    FluentMenuHost {
        id: host

        component: FluentMenu {
            objectName: "call-options-menu"
            alignRight: true
            minWidth: 260

            FluentMenuItem {
                objectName: "call-options-video"
                icon: 0xF84C
                label: L10n.french ? "Rejoindre avec la vidéo" : "Join with video"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, true)
            }
            FluentMenuItem {
                objectName: "call-options-audio"
                icon: 0xE270
                label: L10n.french ? "Rejoindre en audio seulement" : "Join with audio only"
                pressAction: () => AppScope.openMeeting(root.conversationId, root.title, false)
            }
            FluentMenuDivider {
                visible: root.offersLink
            }
            FluentMenuItem {
                objectName: "call-options-copy-link"
                visible: root.offersLink
                icon: 0xF4E4
                label: L10n.french ? "Copier le lien de la réunion" : "Copy meeting link"
                pressAction: () => root.actions.fetchMeetingAccess(root.conversationId)
            }
        }
    }
}
