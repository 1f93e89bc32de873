pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// The content of the channel settings dialog over its session.
ColumnLayout {
    id: root

    property ChannelSettingsSession session: null
    // (anchor, member row) opens a member's menu; () asks before deleting.
    property var openMemberMenu: null
    property var askDelete: null

    readonly property bool manager: root.session !== null && root.session.manager

    spacing: 8

    // The member view: a notice and the member's own settings.
    FluentText {
        objectName: "channel-settings-member-notice"
        visible: !root.manager
        Layout.fillWidth: true
        text: L10n.french ? "Seul un propriétaire ou un administrateur du canal peut changer ces réglages."
                          : "Only a channel owner or admin can change these settings."
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground2
        wrapMode: Text.Wrap
    }

    FluentLoader {
        active: !root.manager && root.session !== null
        visible: active
        fill: true
        Layout.fillWidth: true
        component: ChannelAdvancedSettings {
            settingsSession: root.session
            admin: false
        }
    }

    FluentSpinner {
        objectName: "channel-settings-loading"
        visible: root.manager && root.session.loading
        Layout.alignment: Qt.AlignHCenter
    }

    // The manager view, made again after each reload (the advanced panel with it).
    FluentLoader {
        active: root.manager && !root.session.loading
        visible: active
        fill: true
        Layout.fillWidth: true
        component: ColumnLayout {
            id: managerView

            // The change may come from far down the dialog (a member, the advanced panel,
            // Archive): its failure scrolls the notice at the top into view.
            function revealNotice() {
                let item = managerView.parent;
                while (item !== null && item.objectName !== "dialogBody")
                    item = item.parent;
                const body = item as Flickable;
                if (body === null || !notice.visible)
                    return;
                const top = notice.mapToItem(body.contentItem, 0, 0).y;
                if (top < body.contentY || top + notice.height > body.contentY + body.height)
                    body.contentY = Math.max(0, Math.min(top, body.contentHeight - body.height));
            }

            spacing: 8

            // Once the notice has its place in the laid-out body.
            Timer {
                id: noticeReveal

                interval: 0
                onTriggered: managerView.revealNotice()
            }

            Connections {
                target: root.session

                function onFailed() {
                    noticeReveal.restart();
                }
            }

            FluentText {
                id: notice

                objectName: "channel-settings-notice"
                visible: root.session.notice !== ChannelSettingsSession.NoNotice
                Layout.fillWidth: true
                text: root.session.notice === ChannelSettingsSession.Unsaved
                    ? (L10n.french ? "Le réglage n'a pas été enregistré." : "The setting wasn't saved.")
                    : (L10n.french ? "Vous n'avez pas le droit de changer ces réglages."
                                   : "You are not allowed to change these settings.")
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.dangerForeground
                wrapMode: Text.Wrap
            }

            FluentSwitchRow {
                objectName: "channel-read-only"
                Layout.fillWidth: true
                label: L10n.french ? "Lecture seule" : "Read-only"
                value: root.session.readOnly
                changeAction: value => root.session.setReadOnly(value)
            }

            SectionHeading {
                text: L10n.french ? "Expiration des messages" : "Message expiration"
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: [
                        {seconds: 0, en: "Never", fr: "Jamais"},
                        {seconds: 3600, en: "1 hour", fr: "1 heure"},
                        {seconds: 86400, en: "1 day", fr: "1 jour"},
                        {seconds: 604800, en: "1 week", fr: "1 semaine"}
                    ]

                    FluentFilterPill {
                        required property var modelData

                        objectName: "channel-expiration-" + modelData.seconds
                        label: L10n.french ? modelData.fr : modelData.en
                        selected: root.session.expirationSeconds === modelData.seconds
                        tapAction: () => root.session.setExpiration(modelData.seconds)
                    }
                }
            }

            SectionHeading {
                text: L10n.french ? "Membres" : "Members"
            }

            FluentText {
                objectName: "channel-members-failed"
                visible: !root.session.membersKnown
                Layout.fillWidth: true
                text: L10n.french ? "Impossible de charger les membres." : "Could not load members."
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground2
                wrapMode: Text.Wrap
            }

            Repeater {
                model: root.session.members

                RowLayout {
                    id: memberRow

                    required property string userId
                    required property string name
                    required property string role
                    required property bool muted
                    required property bool me

                    objectName: "channel-member-" + memberRow.userId
                    Layout.fillWidth: true
                    spacing: 8

                    FluentText {
                        Layout.fillWidth: true
                        text: memberRow.name
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentText {
                        objectName: "role"
                        text: memberRow.role
                        textStyle: FluentTypography.caption1
                        color: FluentTheme.colors.foreground3
                    }

                    FluentIconButton {
                        id: memberMore

                        objectName: "more"
                        visible: !memberRow.me
                        icon: 0xE824
                        tooltip: L10n.french ? "Plus d'options" : "More options"
                        pressAction: () => root.openMemberMenu(memberMore, {userId: memberRow.userId,
                            role: memberRow.role, muted: memberRow.muted})
                    }
                }
            }

            SectionHeading {
                text: L10n.french ? "Personnes bannies" : "Banned people"
            }

            FluentText {
                objectName: "channel-bans-empty"
                visible: !root.session.bansKnown || root.session.bans.count === 0
                Layout.fillWidth: true
                text: !root.session.bansKnown
                    ? (L10n.french ? "Impossible de charger les bannissements." : "Could not load bans.")
                    : (L10n.french ? "Personne n'est banni de ce canal." : "Nobody is banned from this channel.")
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground2
                wrapMode: Text.Wrap
            }

            Repeater {
                model: root.session.bans

                RowLayout {
                    id: banRow

                    required property string banId
                    required property string label

                    objectName: "channel-ban-" + banRow.banId
                    Layout.fillWidth: true
                    spacing: 8

                    FluentText {
                        Layout.fillWidth: true
                        text: banRow.label
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    FluentButton {
                        objectName: "lift"
                        label: L10n.french ? "Lever" : "Lift"
                        appearance: FluentButtonAppearance.Secondary
                        pressAction: () => root.session.lift(banRow.banId)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 8

                FluentTextInput {
                    objectName: "channel-rename-field"
                    Layout.fillWidth: true
                    hint: L10n.french ? "Nom du canal" : "Channel name"
                    text: root.session.nameText
                    changeAction: text => root.session.nameText = text
                    submitAction: () => root.session.rename()
                }

                FluentButton {
                    objectName: "channel-rename"
                    label: L10n.french ? "Renommer" : "Rename"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: root.session.busy ? null : () => root.session.rename()
                }
            }

            ChannelAdvancedSettings {
                Layout.fillWidth: true
                settingsSession: root.session
                admin: true
            }

            RowLayout {
                Layout.topMargin: 20
                spacing: 8

                FluentButton {
                    objectName: "channel-archive"
                    label: L10n.french ? "Archiver le canal" : "Archive channel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: root.session.busy ? null : () => root.session.archive()
                }

                FluentButton {
                    objectName: "channel-delete"
                    label: L10n.french ? "Supprimer" : "Delete"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: root.session.busy ? null : () => root.askDelete()
                }
            }
        }
    }
}
