pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Core
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The desktop header avatar's menu: who is signed in, the six presences with the current one
// checked, and "Set status message". It reads the session state when it opens and keeps that
// picture while open.
FluentMenu {
    id: root

    property SessionCubit sessionCubit: AppScope.sessionCubit
    property DndRegistry dnd: AppScope.dnd
    // Opens the status message dialog; runs once the menu has closed.
    property var statusMessageAction: null

    property int shownPresence: Records.Offline
    property string shownName: ""
    property string shownUserId: ""
    property string shownStatusMessage: ""
    // Why the last status message change did not reach the service; "" when it did.
    property string shownStatusFailure: ""

    // Opens the menu at the right edge of `anchor`.
    function openAt(anchor) {
        const state = root.sessionCubit !== null ? root.sessionCubit.state : null;
        root.shownPresence = state !== null ? state.presence : Records.Offline;
        root.shownName = PersonDisplay.displayNameOrUnknown(L10n.current, state !== null ? state.name : "");
        root.shownUserId = state !== null ? state.userId : "";
        root.shownStatusMessage = state !== null ? state.statusMessage.trim() : "";
        root.shownStatusFailure = state !== null && state.statusSaveFailed ? state.statusSaveFailureText(L10n.french) : "";
        root.openFor(anchor);
    }

    objectName: "presenceMenu"
    alignRight: true
    minWidth: 220

    RowLayout {
        objectName: "presenceMenuHeader"
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        spacing: 10

        FluentAvatar {
            size: 32
            name: root.shownName
            userId: root.shownUserId
            presence: root.shownPresence
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            FluentText {
                objectName: "presenceMenuName"
                Layout.fillWidth: true
                text: root.shownName
                textStyle: FluentTypography.body1Strong
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentText {
                objectName: "presenceMenuStatusMessage"
                Layout.fillWidth: true
                visible: root.shownStatusMessage !== ""
                text: root.shownStatusMessage
                textFormat: Text.PlainText
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }

            // A message shown here that others may not see says so.
            FluentText {
                objectName: "presenceMenuStatusFailure"
                Layout.fillWidth: true
                visible: root.shownStatusFailure !== ""
                text: root.shownStatusFailure
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.dangerForeground
                wrapMode: Text.Wrap
            }
        }
    }

    FluentMenuDivider {}

    Repeater {
        model: [Records.Available, Records.Busy, Records.Away, Records.DoNotDisturb, Records.Offline,
            Records.OutOfOffice]

        FluentMenuItem {
            id: entry

            required property int modelData

            objectName: "presenceEntry-" + entry.modelData
            label: Presence.label(L10n.current, entry.modelData)
            checked: entry.modelData === root.shownPresence
            pressAction: root.sessionCubit !== null
                ? () => ProfileActions.choosePresence(root.sessionCubit, root.dnd, entry.modelData) : null
            trailing: PresenceBadge {
                status: entry.modelData
                size: 12
                color: "transparent"
            }
        }
    }

    FluentMenuDivider {}

    FluentMenuItem {
        objectName: "setStatusMessageEntry"
        label: L10n.french ? "Définir un message de statut" : "Set status message"
        icon: 0xF3DD
        pressAction: root.statusMessageAction
    }
}
