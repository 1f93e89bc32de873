pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The advanced panel of the channel settings: the member's own notifications and, with
// `admin`, the channel's access, permissions, invitation links and history. Its state is made
// with it and goes with it; a failed change is handed to the settings session's notice.
ColumnLayout {
    id: root

    property ChannelSettingsSession settingsSession: null
    property bool admin: false
    property ChannelAdvancedSession session: null

    spacing: 8
    Component.onCompleted: root.session = root.settingsSession.advanced(root, root.admin)

    Connections {
        target: root.session

        function onFailed(notice) {
            root.settingsSession.advancedFailed(notice);
        }
    }

    FluentText {
        objectName: "channel-advanced-failed"
        visible: root.session !== null && !root.session.loading && !root.session.accessKnown
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: L10n.french ? "Impossible de charger les réglages avancés." : "Couldn't load advanced settings."
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground2
        wrapMode: Text.Wrap
    }

    FluentLoader {
        active: root.session !== null && !root.session.loading && root.session.accessKnown
        visible: active
        fill: true
        Layout.fillWidth: true
        component: ColumnLayout {
            spacing: 8

            SectionHeading {
                text: L10n.french ? "Notifications du canal" : "Channel notifications"
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: [
                        {value: "ALL", en: "All messages", fr: "Tous les messages"},
                        {value: "MENTIONS", en: "Mentions only", fr: "Mentions uniquement"},
                        {value: "NONE", en: "None", fr: "Aucune"}
                    ]

                    FluentFilterPill {
                        required property var modelData

                        objectName: "channel-notify-" + modelData.value
                        label: L10n.french ? modelData.fr : modelData.en
                        selected: root.session.notificationMode === modelData.value
                        tapAction: () => root.session.setNotificationLevel(modelData.value)
                    }
                }
            }

            FluentSwitchRow {
                objectName: "channel-notify-calls"
                Layout.fillWidth: true
                label: L10n.french ? "Me notifier des appels" : "Notify me of calls"
                value: root.session.callNotifications
                changeAction: value => root.session.setCallNotifications(value)
            }

            FluentLoader {
                active: root.admin
                visible: active
                fill: true
                Layout.fillWidth: true
                component: adminRows
            }
        }
    }

    Component {
        id: adminRows

        ColumnLayout {
            spacing: 8

            SectionHeading {
                text: L10n.french ? "Accès" : "Access"
            }

            FluentSwitchRow {
                objectName: "channel-public"
                visible: root.session.canToggleVisibility
                Layout.fillWidth: true
                label: L10n.french ? "Canal public" : "Public channel"
                value: root.session.isPublic
                changeAction: value => root.session.setPublic(value)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                FluentText {
                    objectName: "channel-password-state"
                    Layout.fillWidth: true
                    text: root.session.hasPassword
                        ? (L10n.french ? "Protégé par un mot de passe" : "Password protected")
                        : (L10n.french ? "Sans mot de passe" : "No password")
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                }

                FluentButton {
                    objectName: "channel-password-clear"
                    visible: root.session.hasPassword
                    label: L10n.french ? "Retirer" : "Remove"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => root.session.removePassword()
                }

                FluentButton {
                    objectName: "channel-password-set"
                    label: L10n.french ? "Définir le mot de passe" : "Set password"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => {
                        passwordHost.active = true;
                        passwordHost.object.open();
                    }
                }
            }

            FluentText {
                visible: root.session.canToggleVisibility
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: L10n.french ? "Visible dans la liste des canaux" : "Visible in the channel list"
                textStyle: FluentTypography.caption1Strong
                color: FluentTheme.colors.foreground2
            }

            Flow {
                visible: root.session.canToggleVisibility
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: [
                        {level: 0, en: "Members only", fr: "Membres seulement"},
                        {level: 1, en: "Signed-in users", fr: "Utilisateurs connectés"},
                        {level: 2, en: "Everyone, guests included", fr: "Tout le monde, invités compris"}
                    ]

                    FluentFilterPill {
                        required property var modelData

                        objectName: "channel-listable-" + modelData.level
                        label: L10n.french ? modelData.fr : modelData.en
                        selected: root.session.listable === modelData.level
                        tapAction: () => root.session.setListable(modelData.level)
                    }
                }
            }

            FluentText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: L10n.french ? "Consentement à l'enregistrement" : "Recording consent"
                textStyle: FluentTypography.caption1Strong
                color: FluentTheme.colors.foreground2
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: [
                        {level: 0, en: "Not required", fr: "Non requis"},
                        {level: 1, en: "Offered", fr: "Proposé"},
                        {level: 2, en: "Required", fr: "Exigé"}
                    ]

                    FluentFilterPill {
                        required property var modelData

                        objectName: "channel-consent-" + modelData.level
                        label: L10n.french ? modelData.fr : modelData.en
                        selected: root.session.recordingConsent === modelData.level
                        tapAction: () => root.session.setRecordingConsent(modelData.level)
                    }
                }
            }

            FluentSwitchRow {
                objectName: "channel-lobby"
                Layout.fillWidth: true
                Layout.topMargin: 8
                label: L10n.french ? "Salle d'attente" : "Waiting room"
                value: root.session.lobby
                changeAction: value => root.session.setLobby(value)
            }

            FluentText {
                Layout.fillWidth: true
                text: L10n.french ? "Les non-modérateurs attendent votre accord avant d'entrer."
                                  : "Non-moderators wait for your approval before entering."
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                wrapMode: Text.Wrap
            }

            SectionHeading {
                text: L10n.french ? "Droits par défaut des participants" : "Default participant permissions"
            }

            Repeater {
                model: [
                    {name: "chat", bit: 128, en: "Write in the conversation", fr: "Écrire dans la conversation"},
                    {name: "callStart", bit: 2, en: "Start a call", fr: "Démarrer un appel"},
                    {name: "callJoin", bit: 4, en: "Join a call", fr: "Rejoindre un appel"},
                    {name: "publishAudio", bit: 16, en: "Publish microphone", fr: "Publier le micro"},
                    {name: "publishVideo", bit: 32, en: "Publish camera", fr: "Publier la caméra"},
                    {name: "publishScreen", bit: 64, en: "Share screen", fr: "Partager l'écran"},
                    {name: "lobbyIgnore", bit: 8, en: "Skip the lobby", fr: "Passer la salle d'attente"}
                ]

                FluentSwitchRow {
                    required property var modelData

                    objectName: "channel-perm-" + modelData.name
                    Layout.fillWidth: true
                    label: L10n.french ? modelData.fr : modelData.en
                    value: (root.session.defaultPermissions & modelData.bit) !== 0
                    changeAction: value => root.session.setPermission(modelData.bit, value)
                }
            }

            FluentSwitchRow {
                objectName: "channel-mentions-moderators"
                Layout.fillWidth: true
                Layout.topMargin: 8
                label: L10n.french ? "Seuls les modérateurs mentionnent tout le canal"
                                   : "Only moderators can mention the whole channel"
                value: root.session.mentionsModeratorsOnly
                changeAction: value => root.session.setMentionsModeratorsOnly(value)
            }

            SectionHeading {
                text: L10n.french ? "Liens d'invitation" : "Invite links"
            }

            RowLayout {
                visible: root.session.lastLinkUrl !== ""
                Layout.fillWidth: true
                spacing: 8

                TextEdit {
                    objectName: "channel-invite-url"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    text: root.session.lastLinkUrl
                    font: FluentTypography.caption1.font
                    color: FluentTheme.colors.linkForeground
                    wrapMode: TextEdit.WrapAnywhere
                    activeFocusOnTab: false
                }

                FluentIconButton {
                    objectName: "channel-invite-copy"
                    icon: 0xF32B
                    tooltip: L10n.french ? "Copier le lien" : "Copy link"
                    pressAction: () => root.session.copyText(root.session.lastLinkUrl)
                }
            }

            FluentText {
                objectName: "channel-invites-failed"
                visible: !root.session.invitesKnown
                Layout.fillWidth: true
                text: L10n.french ? "Impossible de charger les liens d'invitation." : "Couldn't load invite links."
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                wrapMode: Text.Wrap
            }

            Repeater {
                model: root.session.invites

                RowLayout {
                    id: inviteRow

                    required property string inviteId
                    required property int usesCount

                    objectName: "channel-invite-" + inviteRow.inviteId
                    Layout.fillWidth: true
                    spacing: 8

                    FluentIcon {
                        glyph: 0xF4E4
                        size: 20
                        color: FluentTheme.colors.foreground2
                    }

                    FluentText {
                        objectName: "uses"
                        Layout.fillWidth: true
                        text: TeamsDialogTexts.inviteUses(L10n.localeName, inviteRow.usesCount)
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                    }

                    FluentButton {
                        objectName: "channel-invite-revoke-" + inviteRow.inviteId
                        label: L10n.french ? "Révoquer" : "Revoke"
                        appearance: FluentButtonAppearance.Secondary
                        pressAction: () => root.session.revokeInvite(inviteRow.inviteId)
                    }
                }
            }

            FluentButton {
                objectName: "channel-invite-create"
                icon: 0xF109
                label: L10n.french ? "Créer un lien d'invitation" : "Create an invite link"
                appearance: FluentButtonAppearance.Secondary
                pressAction: () => root.session.createInvite()
            }

            SectionHeading {
                text: L10n.french ? "Zone sensible" : "Sensitive zone"
            }

            FluentText {
                objectName: "channel-clear-result"
                visible: root.session.clearedCount >= 0
                Layout.fillWidth: true
                text: root.session.clearedCount >= 0
                    ? TeamsDialogTexts.historyCleared(L10n.localeName, root.session.clearedCount) : ""
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground2
            }

            FluentButton {
                objectName: "channel-clear-history"
                icon: 0xF201
                label: L10n.french ? "Vider l'historique" : "Clear history"
                appearance: FluentButtonAppearance.Secondary
                pressAction: () => {
                    clearHost.active = true;
                    clearHost.object.open();
                }
            }
        }
    }

    FluentLoader {
        id: passwordHost

        active: false
        component: ChannelPasswordDialog {
            objectName: "channel-password-dialog"
            onFinished: result => {
                if (typeof result === "string" && root.session !== null)
                    root.session.setPassword(result);
            }
        }
    }

    FluentLoader {
        id: clearHost

        active: false
        component: FluentDialogRoute {
            objectName: "channel-clear-history-dialog"
            onFinished: result => {
                if (result === true && root.session !== null)
                    root.session.clearHistory();
            }
            dialog: Component {
                FluentDialog {
                    title: L10n.french ? "Vider l'historique" : "Clear history"
                    preferredWidth: 420
                    closeLabel: L10n.french ? "Fermer" : "Close"
                    actions: [
                        FluentButton {
                            objectName: "channel-clear-history-cancel"
                            label: L10n.french ? "Annuler" : "Cancel"
                            appearance: FluentButtonAppearance.Secondary
                            pressAction: () => FluentRoute.close(false)
                        },
                        FluentButton {
                            objectName: "channel-clear-history-confirm"
                            label: L10n.french ? "Vider l'historique" : "Clear history"
                            appearance: FluentButtonAppearance.Primary
                            pressAction: () => FluentRoute.close(true)
                        }
                    ]

                    FluentText {
                        width: parent ? parent.width : 0
                        text: L10n.french
                            ? "Tous les messages de ce canal seront effacés pour tout le monde. Cette action est définitive."
                            : "All messages in this channel will be deleted for everyone. This can't be undone."
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
