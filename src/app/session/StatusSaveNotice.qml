import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.App

// Says that the last status message change did not reach the service, so that a message shown
// here is never taken for one others see; Retry sends it again. Empty while nothing failed.
RowLayout {
    id: root

    property SessionCubit sessionCubit: AppScope.sessionCubit

    readonly property bool failed: root.sessionCubit !== null && root.sessionCubit.state.statusSaveFailed

    objectName: "statusSaveNotice"
    visible: root.failed
    spacing: 6

    FluentIcon {
        glyph: 0xF3F0
        size: 16
        color: FluentTheme.colors.dangerForeground
    }

    FluentText {
        objectName: "statusSaveFailure"
        Layout.fillWidth: true
        text: root.failed ? root.sessionCubit.state.statusSaveFailureText(L10n.french) : ""
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.dangerForeground
        wrapMode: Text.Wrap
    }

    FluentButton {
        objectName: "statusSaveRetry"
        label: L10n.french ? "Réessayer" : "Retry"
        appearance: FluentButtonAppearance.Subtle
        pressAction: root.failed ? () => root.sessionCubit.retryStatusMessage() : null
    }
}
