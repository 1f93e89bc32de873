pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The new bot's token, shown once (`open()`). "Copy" puts it on the clipboard from C++; closing
// the dialog has the holder forget and wipe it, and the text view goes with the dialog.
FluentDialogRoute {
    id: route

    property BotsCubit cubit: null

    onFinished: route.cubit?.oublierLeJeton()

    dialog: Component {
        FluentDialog {
            objectName: "botTokenDialog"
            title: L10n.french ? "Jeton du bot — copiez-le maintenant" : "Bot token — copy it now"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 600
            actions: [
                FluentButton {
                    objectName: "copyBotToken"
                    icon: 0xF32B
                    label: L10n.french ? "Copier" : "Copy"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => route.cubit?.copyToken()
                },
                FluentButton {
                    objectName: "closeBotToken"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Primary
                    pressAction: () => FluentRoute.close(true)
                }
            ]

            ColumnLayout {
                width: parent.width
                spacing: 12

                FluentText {
                    Layout.fillWidth: true
                    text: L10n.french ? "Ce jeton ne sera plus jamais affiché. Copiez-le et conservez-le en lieu sûr : sans lui, le bot ne peut pas s'authentifier."
                                      : "This token will never be shown again. Copy it and store it safely: without it, the bot cannot authenticate."
                    textStyle: FluentTypography.body1
                    wrapMode: Text.Wrap
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: tokenText.implicitHeight + 24
                    radius: 6
                    color: FluentTheme.colors.subtleBackgroundHover
                    border.width: 1
                    border.color: FluentTheme.colors.stroke1

                    TextEdit {
                        id: tokenText

                        objectName: "botTokenText"
                        x: 12
                        y: 12
                        width: parent.width - 24
                        text: route.cubit !== null ? route.cubit.createdToken : ""
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font.family: "monospace"
                        font.pixelSize: 13
                        color: FluentTheme.colors.foreground1
                        selectionColor: FluentTheme.colors.brandBackground
                        selectedTextColor: FluentTheme.colors.foregroundOnBrand
                        Accessible.role: Accessible.EditableText
                        Accessible.name: L10n.french ? "Jeton du bot" : "Bot token"
                        Accessible.readOnly: true
                    }
                }
            }
        }
    }
}
