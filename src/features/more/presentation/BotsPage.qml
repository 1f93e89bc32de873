pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Common
import Vesk.Design
import Vesk.L10n
import Vesk.More

// Page of "/integrations": the workspace's bots, created with a token shown once, and revoked.
Rectangle {
    id: root

    readonly property BotsCubit cubit: AppScope.createBotsCubit(root)
    readonly property var botsState: root.cubit.state
    readonly property bool phone: Breakpoints.isPhone(root.width)

    objectName: "BotsPage"
    color: FluentTheme.colors.background1

    // The token dialog shows while the holder keeps a new bot's token.
    readonly property bool tokenHeld: root.botsState.hasCreated
    readonly property int refusedRevocations: root.cubit.refusedRevocations

    onTokenHeldChanged: if (root.tokenHeld) tokenRoute.open()
    onRefusedRevocationsChanged: snackBar.show(L10n.french ? "La révocation n'a pas abouti." : "The revocation did not go through.")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MobileTopBar {
            objectName: "botsTopBar"
            visible: root.phone
            Layout.fillWidth: true
            title: L10n.french ? "Intégrations" : "Integrations"
            showDivider: true

            FluentIconButton {
                objectName: "bots-create-icon"
                icon: 0xE1B9
                tooltip: L10n.french ? "Créer un bot" : "Create a bot"
                pressAction: () => newBotRoute.open()
            }
        }

        RowLayout {
            objectName: "botsHeader"
            visible: !root.phone
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 12
            spacing: 12

            FluentText {
                Layout.fillWidth: true
                text: L10n.french ? "Intégrations" : "Integrations"
                textStyle: FluentTypography.title3
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            FluentButton {
                objectName: "bots-create"
                icon: 0xE1B9
                label: L10n.french ? "Créer un bot" : "Create a bot"
                appearance: FluentButtonAppearance.Primary
                pressAction: () => newBotRoute.open()
            }
        }

        FailureBanner {
            objectName: "bots-failure-banner"
            visible: root.botsState.failure !== BotsFailure.None
            message: root.botsState.failureMessage !== "" ? root.botsState.failureMessage
                : root.botsState.failure === BotsFailure.Create
                    ? (L10n.french ? "Impossible de créer le bot." : "Couldn't create the bot.")
                    : (L10n.french ? "Impossible de charger les intégrations." : "Couldn't load integrations.")
            actionLabel: L10n.french ? "Réessayer" : "Retry"
            action: () => root.cubit.load()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            FluentSpinner {
                objectName: "bots-spinner"
                anchors.centerIn: parent
                visible: root.botsState.loading && root.botsState.count === 0
            }

            FluentEmptyState {
                objectName: "bots-empty"
                anchors.fill: parent
                // A list that could not be read is not an empty one: the banner says so alone.
                visible: !root.botsState.loading && root.botsState.count === 0
                    && root.botsState.failure !== BotsFailure.Load
                icon: 0xE1B8
                title: L10n.french ? "Aucun bot" : "No bots"
                message: L10n.french ? "Les bots automatisent un canal : réponses, webhooks, commandes. Créez-en un pour commencer."
                                     : "Bots automate a channel: replies, webhooks, commands. Create one to get started."
            }

            ListView {
                objectName: "bots-list"
                anchors.fill: parent
                visible: root.botsState.count > 0
                topMargin: 16
                bottomMargin: 16
                leftMargin: 16
                rightMargin: 16
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.cubit.bots

                delegate: Rectangle {
                    id: botRow

                    required property string botId
                    required property string botName
                    required property string caption

                    objectName: "bot-" + botRow.botId
                    width: ListView.view.width - 32
                    implicitHeight: rowLayout.implicitHeight + 20
                    radius: 10
                    color: FluentTheme.colors.background1
                    border.width: 1
                    border.color: FluentTheme.colors.stroke1

                    RowLayout {
                        id: rowLayout

                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 12

                        FluentIcon {
                            glyph: 0xE1B8
                            size: 20
                            color: FluentTheme.colors.brandForeground1
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            FluentText {
                                Layout.fillWidth: true
                                text: botRow.botName
                                textFormat: Text.PlainText
                                textStyle: FluentTypography.body1Strong
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }

                            FluentText {
                                Layout.fillWidth: true
                                visible: botRow.caption !== ""
                                text: botRow.caption
                                textFormat: Text.PlainText
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.foreground3
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }

                        FluentIconButton {
                            objectName: "bot-revoke-" + botRow.botId
                            icon: 0xF34C
                            tooltip: L10n.french ? "Révoquer" : "Revoke"
                            appearance: FluentButtonAppearance.Subtle
                            pressAction: () => revokeRoute.ask(botRow.botId, botRow.botName)
                        }
                    }
                }
            }
        }
    }

    SnackBar {
        id: snackBar

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }

    NewBotDialogRoute {
        id: newBotRoute

        objectName: "new-bot-route"
        onSubmitted: (name, scopes, features) => root.cubit.createFromForm(name, scopes, features)
    }

    BotTokenDialogRoute {
        id: tokenRoute

        objectName: "bot-token-route"
        cubit: root.cubit
    }

    RevokeBotDialogRoute {
        id: revokeRoute

        objectName: "revoke-bot-route"
        onConfirmed: id => root.cubit.revokeBot(id)
    }
}
