pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// The status message dialog: the message and when it is cleared. Done and Clear message keep the
// dialog open while the change is on its way and close it once the service took it; a refused
// change stays on screen as failed, with Retry. Open it with `open()`.
FluentDialogRoute {
    id: route

    property SessionCubit sessionCubit: AppScope.sessionCubit

    dialog: Component {
        FluentDialog {
            id: dialog

            // What the member edits, taken from the session state when the dialog opens.
            property string draft: route.sessionCubit.state.statusMessage
            property int expiry: route.sessionCubit.state.statusExpiry
            // A change was sent from this dialog (set after the holder shows it as saving): the
            // dialog closes once the change is saved.
            property bool submitted: false
            readonly property bool saving: route.sessionCubit.state.statusSaving
            readonly property bool saved: dialog.submitted && !dialog.saving && !route.sessionCubit.state.statusSaveFailed
            readonly property var expiryLabels: L10n.french
                ? ["Jamais", "1 heure", "4 heures", "Aujourd'hui", "Cette semaine"]
                : ["Never", "1 hour", "4 hours", "Today", "This week"]

            title: L10n.french ? "Message de statut" : "Status message"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 480
            onSavedChanged: if (dialog.saved) FluentRoute.close(true)

            actions: [
                FluentButton {
                    objectName: "clearStatusMessage"
                    visible: route.sessionCubit.state.hasStatusMessage
                    label: L10n.french ? "Effacer le message" : "Clear message"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: dialog.saving ? null : () => { route.sessionCubit.clearStatusMessage(); dialog.submitted = true; }
                },
                FluentButton {
                    objectName: "cancelStatusMessage"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(false)
                },
                FluentButton {
                    objectName: "doneStatusMessage"
                    label: dialog.saving ? (L10n.french ? "Enregistrement…" : "Saving…") : (L10n.french ? "Terminé" : "Done")
                    appearance: FluentButtonAppearance.Primary
                    pressAction: dialog.saving ? null : () => { route.sessionCubit.setStatusMessage(dialog.draft, dialog.expiry); dialog.submitted = true; }
                }
            ]

            ColumnLayout {
                width: parent.width
                spacing: 0

                FluentTextInput {
                    objectName: "statusMessageInput"
                    Layout.fillWidth: true
                    label: "Message"
                    hint: L10n.french ? "Faites savoir ce que vous faites" : "Let people know what you are up to"
                    text: dialog.draft
                    minLines: 2
                    maxLines: 3
                    autofocus: true
                    changeAction: text => dialog.draft = text
                }

                FluentDropdown {
                    objectName: "statusExpiryChoice"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    fieldWidth: Infinity
                    label: L10n.french ? "Effacer après" : "Clear after"
                    items: [StatusExpiry.Never, StatusExpiry.OneHour, StatusExpiry.FourHours, StatusExpiry.Today, StatusExpiry.ThisWeek]
                    labelOf: value => dialog.expiryLabels[value]
                    value: dialog.expiry
                    changeAction: value => dialog.expiry = value
                }

                StatusSaveNotice {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    sessionCubit: route.sessionCubit
                }
            }
        }
    }
}
