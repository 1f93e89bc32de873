pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Chat
import Vesk.Design

// The chat's media and detail views that read straight from the service's chat repository: the
// attachment viewer, who reacted, and the member's drafts. Without that repository (the local
// sample mode) `available` is false and nothing opens.
Item {
    id: root

    // The screen's state holder; its service repository is the one read.
    property ChatCubit cubit: null
    // The chat page, which opens the conversation of a draft picked in the drafts dialog as if
    // from the rail: the draft is there to be written on, so its composer takes the keyboard.
    // Null: goes there.
    property var page: null
    readonly property bool available: mediaViewerState.available

    // `attachment`: {fileRef, name}.
    function openViewer(messageId, attachment) {
        if (!root.available)
            return;
        mediaViewerState.open(messageId, attachment.fileRef, attachment.name);
        viewerHost.active = true;
        viewerHost.viewer.open();
    }
    function openReactions(messageId) {
        if (!root.available || messageId === "")
            return;
        mediaReactionsState.load(messageId);
        reactionsHost.active = true;
        reactionsHost.route.open();
    }
    function openDrafts() {
        if (!root.available)
            return;
        mediaDraftsState.load();
        draftsHost.active = true;
        draftsHost.route.open();
    }

    AttachmentViewerState {
        id: mediaViewerState

        cubit: root.cubit
    }

    ReactionDetailsState {
        id: mediaReactionsState

        cubit: root.cubit
    }

    DraftsState {
        id: mediaDraftsState

        cubit: root.cubit
    }

    // Made the first time an attachment opens, then kept.
    FluentLoader {
        id: viewerHost

        readonly property AttachmentViewer viewer: viewerHost.object as AttachmentViewer

        active: false
        component: AttachmentViewer {
            viewerState: mediaViewerState
        }
    }

    // Who reacted and the drafts: made the first time they open, then kept.
    FluentLoader {
        id: reactionsHost

        readonly property FluentDialogRoute route: reactionsHost.object as FluentDialogRoute

        active: false
        component: FluentDialogRoute {
            objectName: "reaction-details-route"
            dialog: Component {
                ReactionDetailsDialog {
                    detailsState: mediaReactionsState
                }
            }
        }
    }

    FluentLoader {
        id: draftsHost

        readonly property FluentDialogRoute route: draftsHost.object as FluentDialogRoute

        active: false
        component: FluentDialogRoute {
            objectName: "drafts-route"
            onFinished: result => {
                if (typeof result !== "string")
                    return;
                if (root.page !== null)
                    root.page.openFromRail(result);
                else if (AppScope.router !== null)
                    AppScope.go("/chat/" + encodeURIComponent(result));
            }
            dialog: Component {
                DraftsDialog {
                    draftsState: mediaDraftsState
                }
            }
        }
    }
}
