pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Vesk.App
import Vesk.Chat
import Vesk.Core
import Vesk.Design
import Vesk.L10n

// The context menu of a conversation of the rail: pin, read state, mute, hide (undoable: a
// banner on wide windows, a sheet on phones) and, for groups, leave after a confirmation.
Item {
    id: root

    property var page: null
    property ChatCubit cubit: null
    property ChatScreenActions actions: null
    // The conversation the menu was opened for, as it was then.
    property var conversation: null
    // What the phone's undo sheet says, and the conversation it can show again.
    property string hiddenMessage: ""
    property string hiddenId: ""

    readonly property Item overlay: T.Overlay.overlay
    readonly property bool phone: root.page !== null && root.page.phone
    readonly property string name: root.conversation !== null
        ? ChatTexts.conversationTitle(L10n.french, root.conversation) : ""

    function openFor(anchor, conversationId) {
        root.conversation = root.actions.conversation(conversationId);
        if (root.conversation.id === "")
            return;
        menu.openFor(anchor);
    }

    function hide() {
        const id = root.conversation.id;
        const wasSelected = root.cubit.state.selectedId === id;
        root.cubit.hide(id);
        if (wasSelected)
            root.page.back();
        const message = ChatTexts.hiddenMessage(L10n.french, root.name);
        if (root.phone) {
            root.hiddenMessage = message;
            root.hiddenId = id;
            hiddenSheetHost.active = true;
            hiddenSheetHost.sheet.open();
        } else {
            // Laid over the whole window: it outlives a change of page for its 4 seconds, and
            // so does its undo, which needs no page.
            undoBanner.createObject(root.overlay, {
                message: message,
                undoAction: () => AppScope.unhideConversation(id)
            });
        }
    }

    Component {
        id: undoBanner

        UndoBanner {}
    }

    FluentMenuHost {
        id: menu

        component: FluentMenu {
            objectName: "conversation-menu"
            minWidth: 200

            FluentMenuItem {
                objectName: "conversation-menu-pin"
                icon: 0xF601
                label: root.conversation !== null && root.conversation.pinned ? (L10n.french ? "Désépingler" : "Unpin")
                    : (L10n.french ? "Épingler" : "Pin")
                pressAction: () => root.cubit.togglePinned(root.conversation.id)
            }
            FluentMenuItem {
                objectName: "conversation-menu-read"
                icon: 0xF286
                label: root.conversation !== null && root.conversation.unread
                    ? (L10n.french ? "Marquer comme lu" : "Mark as read")
                    : (L10n.french ? "Marquer comme non lu" : "Mark as unread")
                pressAction: () => root.cubit.toggleUnread(root.conversation.id)
            }
            FluentMenuDivider {}
            FluentMenuItem {
                objectName: "conversation-menu-mute"
                icon: 0xEB49
                label: root.conversation !== null && root.conversation.muted ? (L10n.french ? "Rétablir le son" : "Unmute")
                    : (L10n.french ? "Couper le son" : "Mute")
                pressAction: () => root.cubit.toggleMuted(root.conversation.id)
            }
            FluentMenuItem {
                objectName: "conversation-menu-hide"
                // Every entry has its icon, so the labels line up.
                icon: 0xE5F5
                label: root.conversation !== null && root.conversation.hidden ? (L10n.french ? "Rétablir" : "Unhide")
                    : (L10n.french ? "Masquer" : "Hide")
                pressAction: () => {
                    if (root.conversation.hidden)
                        root.cubit.unhide(root.conversation.id);
                    else
                        root.hide();
                }
            }
            FluentMenuItem {
                objectName: "conversation-menu-leave"
                visible: root.conversation !== null && root.conversation.kind === Records.Group
                danger: true
                icon: 0xE568
                label: L10n.french ? "Quitter" : "Leave"
                pressAction: () => {
                    leaveDialogHost.active = true;
                    leaveDialogHost.dialog.open();
                }
            }
        }
    }

    // The confirmation and the phone's undo sheet are made the first time they open, then kept.
    FluentLoader {
        id: leaveDialogHost

        readonly property FluentDialogRoute dialog: leaveDialogHost.object as FluentDialogRoute

        active: false
        component: FluentDialogRoute {
            objectName: "leave-dialog"
            onFinished: result => {
                if (result === true)
                    root.actions.leave(root.conversation.id);
            }
            dialog: Component {
                FluentDialog {
                    title: L10n.french ? "Quitter la conversation" : "Leave conversation"
                    preferredWidth: 480
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "leave-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        },
                        FluentPressable {
                            objectName: "leave-confirm"
                            borderRadius: 6
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 5
                            bottomPadding: 5
                            restBackground: FluentTheme.colors.dangerForeground
                            hoverBackground: Qt.alpha(FluentTheme.colors.dangerForeground, 0.88)
                            pressedBackground: Qt.alpha(FluentTheme.colors.dangerForeground, 0.76)
                            semanticLabel: L10n.french ? "Quitter" : "Leave"
                            tapAction: () => FluentRoute.close(true)
                            contentItem: FluentText {
                                text: L10n.french ? "Quitter" : "Leave"
                                textStyle: FluentTypography.body1Strong
                                color: "#FFFFFFFF"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                height: 22
                            }
                        }
                    ]

                    FluentText {
                        objectName: "leave-message"
                        width: parent ? parent.width : 0
                        text: ChatTexts.leaveMessage(L10n.french, root.name)
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    FluentLoader {
        id: hiddenSheetHost

        readonly property FluentBottomSheetRoute sheet: hiddenSheetHost.object as FluentBottomSheetRoute

        active: false
        component: FluentBottomSheetRoute {
            objectName: "hidden-sheet-route"
            sheet: Component {
                ColumnLayout {
                    objectName: "hidden-sheet"
                    spacing: 16

                    FluentText {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: root.hiddenMessage
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        wrapMode: Text.Wrap
                    }

                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        Layout.rightMargin: 16
                        Layout.bottomMargin: 16
                        spacing: 8

                        FluentButton {
                            objectName: "hidden-sheet-close"
                            label: L10n.french ? "Fermer" : "Close"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        }
                        FluentButton {
                            objectName: "hidden-sheet-undo"
                            label: L10n.french ? "Annuler" : "Undo"
                            icon: 0xF199
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    }
                }
            }
            onFinished: result => {
                if (result === true && root.cubit !== null)
                    root.cubit.unhide(root.hiddenId);
            }
        }
    }
}
