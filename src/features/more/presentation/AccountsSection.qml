import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Common
import Vesk.Design
import Vesk.L10n
import Vesk.More

// Accounts and orgs: the organisation among the member's organisations (loaded when the section
// is shown), switching automatically and sharing presence. A failed load puts the failure banner
// above the card, which keeps the names of the last good load.
ColumnLayout {
    id: root

    required property SettingsCubit settings
    // The organisations' holder: `state` (`names`, `failed`, `failureMessage`) and `load()`.
    readonly property var organisations: AppScope.createOrganisationsCubit(root)
    readonly property var names: root.organisations !== null ? root.organisations.state.names : []
    readonly property bool failed: root.organisations !== null && root.organisations.state.failed
    readonly property string selected: root.settings.state.app.organisationAmong(root.names)

    spacing: 0

    FailureBanner {
        objectName: "settings-organisations-failure-banner"
        visible: root.failed
        Layout.bottomMargin: 12
        message: root.failed && root.organisations.state.failureMessage !== "" ? root.organisations.state.failureMessage
            : L10n.french ? "Impossible de charger vos organisations." : "Couldn't load your organizations."
        actionLabel: L10n.french ? "Réessayer" : "Retry"
        action: () => root.organisations.load()
    }

    SettingsCard {
        SettingsRow {
            id: organisationRow

            objectName: "settings-organisation"
            visible: root.selected !== ""
            label: L10n.french ? "Organisation" : "Organization"
            icon: 0xE223
            control: FluentDropdown {
                objectName: "dropdown"
                fieldWidth: 240
                items: root.names
                labelOf: name => name
                value: root.selected
                changeAction: name => root.settings.changeApp("organisation", name)
            }
        }
        SettingsSwitchRow {
            objectName: "settings-auto-switch-organisation"
            divider: organisationRow.visible
            settings: root.settings
            label: L10n.french ? "Basculer automatiquement d'organisation" : "Switch organization automatically"
            icon: 0xF18D
            field: "autoSwitchOrganisation"
        }
        SettingsSwitchRow {
            objectName: "settings-share-presence"
            settings: root.settings
            label: L10n.french ? "Partager ma présence avec les autres organisations" : "Share my presence with other organizations"
            icon: 0xF5A8
            field: "sharePresenceAcrossOrganisations"
        }
    }
}
