pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design
import Vesk.App

// Opens the member's profile sheet from the bottom edge (`open()`) and follows how it closed:
// the status message dialog, the sign-out confirmation, or the settings (on their notifications
// section for Notifications). Place one wherever the profile is opened from; it takes no room.
Item {
    id: root

    property SessionCubit sessionCubit: AppScope.sessionCubit
    property DndRegistry dnd: AppScope.dnd
    readonly property alias sheet: sheetRoute
    readonly property alias statusMessageDialog: statusDialog
    readonly property alias signOutDialog: signOutRoute

    function open() { sheetRoute.open(); }

    FluentBottomSheetRoute {
        id: sheetRoute

        sheet: Component {
            ProfileSheet {
                sessionCubit: root.sessionCubit
                dnd: root.dnd
            }
        }
        onFinished: result => ProfileActions.follow(result, statusDialog, signOutRoute)
    }

    StatusMessageDialogRoute {
        id: statusDialog

        sessionCubit: root.sessionCubit
    }

    SignOutDialogRoute {
        id: signOutRoute
    }
}
