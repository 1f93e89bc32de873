pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Common
import Vesk.Core
import Vesk.Design
import Vesk.DesignTest

// Every control of the kit on one page, for people to look at (tst_catalogue renders it in
// both palettes).
Rectangle {
    id: page

    readonly property var ada: DesignTestKit.person("u1", "Ada Lovelace", Records.Available)
    readonly property var bo: DesignTestKit.person("u2", "Bo Marsh", Records.Busy)
    readonly property var cy: DesignTestKit.person("u3", "Cy Young", Records.Away)
    readonly property var di: DesignTestKit.person("u4", "Di Prince", Records.DoNotDisturb)
    property alias dialogRoute: dialogRoute
    property alias sheetRoute: sheetRoute
    property alias menu: menu
    property alias menuAnchor: menuAnchor

    width: 1400
    height: 2000
    color: FluentTheme.colors.background2

    component Section: ColumnLayout {
        id: section

        property string title: ""
        default property alias content: body.data

        spacing: 8

        FluentText {
            text: section.title
            textStyle: FluentTypography.subtitle2
            color: FluentTheme.colors.foreground1
        }

        Flow {
            id: body

            Layout.preferredWidth: 660
            spacing: 10
        }
    }

    GridLayout {
        x: 24
        y: 24
        columns: 2
        columnSpacing: 32
        rowSpacing: 24

        Section {
            title: "Type ramp"

            Column {
                Repeater {
                    model: ["largeTitle", "title1", "title3", "subtitle1", "subtitle2", "headerTitle", "body2", "body1Strong",
                        "body1", "caption1Strong", "caption1", "caption2"]

                    FluentText {
                        required property string modelData

                        text: modelData + " The quick brown fox"
                        textStyle: FluentTypography[modelData]
                        color: FluentTheme.colors.foreground1
                    }
                }
            }
        }

        Section {
            title: "Buttons"

            FluentButton { label: "Primary"; appearance: FluentButtonAppearance.Primary; pressAction: () => {} }
            FluentButton { label: "Secondary"; appearance: FluentButtonAppearance.Secondary; pressAction: () => {} }
            FluentButton { label: "Subtle"; appearance: FluentButtonAppearance.Subtle; pressAction: () => {} }
            FluentButton { label: "Transparent"; appearance: FluentButtonAppearance.Transparent; pressAction: () => {} }
            FluentButton { label: "With icon"; icon: 0xF109; showChevron: true; appearance: FluentButtonAppearance.Secondary; pressAction: () => {} }
            FluentButton { label: "Disabled"; appearance: FluentButtonAppearance.Primary }
            FluentButton { label: "Disabled"; appearance: FluentButtonAppearance.Secondary }
            FluentButton { width: 120; label: "A label far too long for its button"; appearance: FluentButtonAppearance.Secondary; pressAction: () => {} }
            FluentIconButton { icon: 0xF369; tooltip: "Close"; pressAction: () => {} }
            FluentIconButton { icon: 0xF109; tooltip: "Add"; appearance: FluentButtonAppearance.Primary; pressAction: () => {} }
            FluentIconButton { icon: 0xF109; tooltip: "Add"; appearance: FluentButtonAppearance.Secondary; pressAction: () => {} }
            FluentIconButton { icon: 0xF109; tooltip: "Add"; selected: true; pressAction: () => {} }
            FluentIconButton { icon: 0xF109; tooltip: "Add"; appearance: FluentButtonAppearance.Secondary }
            FluentSplitButton { icon: 0xE24E; tooltip: "Meet"; menuTooltip: "More"; pressAction: () => {}; menuAction: () => {} }
        }

        Section {
            title: "Avatars and presence"

            Repeater {
                model: [20, 24, 32, 40, 48]

                FluentAvatar {
                    required property int modelData

                    name: "Ada Lovelace"
                    size: modelData
                    presence: Records.Available
                }
            }
            FluentAvatar { name: "Bo Marsh"; presence: Records.Busy }
            FluentAvatar { name: "Cy Young"; presence: Records.Away }
            FluentAvatar { name: "Di Prince"; presence: Records.DoNotDisturb }
            FluentAvatar { name: "Ed Wood"; presence: Records.Offline }
            FluentAvatar { name: "Fay Ray"; presence: Records.OutOfOffice }
            FluentAvatar { name: "Square"; square: true; size: 40 }
            FluentAvatar { name: "" }
            FluentAvatarGroup { people: [page.ada, page.bo] }
            FluentAvatarGroup { people: [page.ada, page.bo, page.cy, page.di]; size: 48 }
            FluentAvatarGroup { people: [] }
            MeetingAvatar { size: 32 }
            ConversationAvatar { conversation: DesignTestKit.conversation(Records.OneToOne, [page.bo]) }
            ConversationAvatar { conversation: DesignTestKit.conversation(Records.Group, [page.ada, page.bo, page.cy]) }
            ConversationAvatar { conversation: DesignTestKit.conversation(Records.Meeting, []) }
        }

        Section {
            title: "Badges, counters and chips"

            FluentBadge { label: "Shared" }
            FluentBadge { label: "Confidential" }
            UnreadDot {}
            CounterBadge { count: 1 }
            CounterBadge { count: 42 }
            CounterBadge { count: 120 }
            ReactionChip { emoji: "👍"; count: 3; tapAction: () => {} }
            ReactionChip { emoji: "🎉"; count: 12 }
            AddReactionChip { tooltip: "Add reaction"; pressAction: () => {} }
        }

        Section {
            title: "Form controls"

            ColumnLayout {
                width: 320
                spacing: 10

                FluentTextInput { Layout.fillWidth: true; label: "Subject"; required: true; hint: "What is it about?" }
                FluentTextInput {
                    Layout.fillWidth: true
                    hint: "Password"
                    text: "secret"
                    obscureText: true
                    trailing: FluentIconButton { icon: 0xF369; tooltip: "Clear"; size: 16; padding: 2; pressAction: () => {} }
                }
                FluentTextInput { Layout.fillWidth: true; hint: "Disabled"; enabled: false }
                FluentTextInput { Layout.fillWidth: true; maxLines: 3; text: "A longer note\nover two lines" }
                FluentDropdown { label: "Camera"; items: ["Front", "Back"]; value: "Front"; changeAction: item => {}; fieldWidth: 200 }
                FluentDropdown { items: ["Front"]; value: "Front"; icon: 0xE24E }
            }

            ColumnLayout {
                spacing: 4

                FluentCheckbox { label: "Checked"; value: true; changeAction: value => {} }
                FluentCheckbox { label: "Unchecked"; value: false; changeAction: value => {} }
                FluentCheckbox { label: "Disabled"; value: true }
                FluentSwitch { label: "On"; value: true; changeAction: value => {} }
                FluentSwitch { label: "Off"; value: false; changeAction: value => {} }
                FluentSwitch { label: "Disabled"; value: true }
                FluentRadio { label: "Chosen"; value: 1; groupValue: 1; changeAction: value => {} }
                FluentRadio { label: "Other"; value: 2; groupValue: 1; changeAction: value => {} }
                FluentFieldLabel { text: "Field label"; required: true }
            }

            FluentPeoplePicker {
                id: picker

                width: 420
                label: "Invite"
                hint: "Add people"
                selected: [page.ada, page.bo]
                query: "c"
                labelOf: person => person.name
                avatarDelegate: FluentPersonAvatar {
                    required property var modelData

                    person: modelData
                    size: 20
                    showPresence: false
                }
                suggestionsFor: query => [page.cy, page.di]
                changeAction: people => picker.selected = people
            }
        }

        Section {
            title: "Search, pills, tabs and sections"

            FluentSearchField { width: 240; hint: "Search" }
            FluentFilterPill { label: "Unread"; selected: true; tapAction: () => {} }
            FluentFilterPill { label: "Chats"; icon: 0xE24E; tapAction: () => {} }
            FluentFilterPill { label: "Type"; menuAction: anchor => {} }
            FluentFilterPill { label: "Off" }
            FluentHorizontalTabs { labels: ["Chat", "Files", "Notes"]; selectedIndex: 1; selectAction: index => {}; addAction: () => {}; addTooltip: "Add a tab" }
            FluentSectionHeader { width: 200; title: "Pinned"; expanded: true; toggleAction: () => {} }
            FluentSectionHeader { width: 200; title: "Recent"; expanded: false; toggleAction: () => {} }
        }

        Section {
            title: "Menus"

            FluentMenuSurface {
                FluentMenuHeader { text: "Conversation" }
                FluentMenuItem { label: "Pin"; icon: 0xF109; checked: true; shortcut: "Ctrl+P"; pressAction: () => {} }
                FluentMenuItem { label: "Mute"; checked: false; pressAction: () => {} }
                FluentMenuItem { label: "Unavailable" }
                FluentMenuDivider {}
                FluentMenuItem { label: "Delete"; danger: true; pressAction: () => {} }
            }

            FluentButton {
                id: menuAnchor

                label: "Sort"
                showChevron: true
                pressAction: () => menu.openFor(menuAnchor)
            }
        }

        Section {
            title: "Quiet elements"

            FluentDivider { length: 120 }
            FluentDivider { vertical: true; length: 40 }
            Rectangle {
                width: 80
                height: 60
                color: FluentTheme.colors.background1

                FluentEdgeShadow { anchors.left: parent.left; anchors.top: parent.top; anchors.bottom: parent.bottom }
            }
            FluentEmptyState {
                icon: 0xF68F
                title: "No results"
                message: "Try another word or remove a filter."
                action: FluentButton { label: "Clear filters"; pressAction: () => {} }
            }
            FluentPlaceholderCanvas { width: 200; height: 100; title: "Shared content"; subtitle: "Not shown in this setup" }
            FluentSpinner { objectName: "spinner" }
        }

        Section {
            title: "Dialog and task module"

            FluentDialog {
                windowWidth: 1000
                windowHeight: 600
                preferredWidth: 420
                title: "Set a status message"
                actions: [
                    FluentButton { label: "Cancel"; appearance: FluentButtonAppearance.Secondary; pressAction: () => {} },
                    FluentButton { label: "Done"; appearance: FluentButtonAppearance.Primary; pressAction: () => {} }
                ]

                FluentText { width: 360; text: "Let people know what you are up to."; wrapMode: Text.Wrap }
            }

            FluentTaskModule {
                windowWidth: 500
                windowHeight: 400
                title: "Add a tab"
                icon: FluentIcon { glyph: 0xF109; size: 24; color: FluentTheme.colors.brandForeground1 }
                actions: [ FluentButton { label: "Save"; appearance: FluentButtonAppearance.Primary; pressAction: () => {} } ]

                FluentEmptyState { anchors.centerIn: parent; icon: 0xF109; title: "Pick an app" }
            }
        }

        Section {
            title: "Banners and rails"

            ColumnLayout {
                width: 640
                spacing: 0

                RealtimeBanner { lost: true }
                NetworkBanner { unreachable: true }
                FailureBanner { message: "The calls could not be loaded."; actionLabel: "Retry"; action: () => {} }
            }

            RailCanvasLayout {
                width: 640
                height: 220
                rail: ListRail {
                    railWidth: 300
                    title: "Calls"
                    actions: [ FluentIconButton { icon: 0xF109; tooltip: "New"; pressAction: () => {} } ]

                    Column {
                        anchors.fill: parent
                        anchors.topMargin: 4

                        RailListItem {
                            width: 300
                            selected: true
                            tapAction: () => {}
                            leading: FluentPersonAvatar { person: page.ada }
                            title: FluentText { text: "Ada Lovelace"; textStyle: FluentTypography.body1Strong; elide: Text.ElideRight }
                            subtitle: FluentText { text: "Missed call"; textStyle: FluentTypography.caption1; color: FluentTheme.colors.foreground3 }
                            trailing: RailTrailing { label: "10:42"; unread: true }
                        }
                        RailListItem {
                            width: 300
                            tapAction: () => {}
                            leading: FluentPersonAvatar { person: page.bo }
                            title: FluentText { text: "Bo Marsh"; elide: Text.ElideRight }
                            subtitle: FluentText { text: "Outgoing, 4 min"; textStyle: FluentTypography.caption1; color: FluentTheme.colors.foreground3 }
                            trailing: RailTrailing { label: "Yesterday" }
                        }
                    }
                }
                canvas: Column {
                    CanvasHeader {
                        width: parent.width
                        title: "Ada Lovelace"
                        tabs: FluentHorizontalTabs { labels: ["Calls", "Notes"]; selectedIndex: 0; selectAction: index => {} }
                        actions: [ FluentButton { label: "Call"; appearance: FluentButtonAppearance.Primary; pressAction: () => {} } ]
                    }
                }
            }
        }
    }

    FluentMenu {
        id: menu

        FluentMenuItem { label: "Newest first"; checked: true; pressAction: () => {} }
        FluentMenuItem { label: "Oldest first"; checked: false; pressAction: () => {} }
        FluentMenuDivider {}
        FluentMenuItem { label: "Clear history"; danger: true; pressAction: () => {} }
    }

    FluentDialogRoute {
        id: dialogRoute

        dialog: Component {
            FluentDialog {
                title: "Leave the conversation?"
                closeLabel: "Close"
                actions: [
                    FluentButton { label: "Cancel"; appearance: FluentButtonAppearance.Secondary; pressAction: () => FluentRoute.close(false) },
                    FluentButton { label: "Leave"; appearance: FluentButtonAppearance.Primary; pressAction: () => FluentRoute.close(true) }
                ]

                FluentText { text: "You will no longer receive its messages." }
            }
        }
    }

    FluentBottomSheetRoute {
        id: sheetRoute

        title: "Language"
        sheet: Component {
            Column {
                FluentRadio { label: "English"; value: "en"; groupValue: "en"; changeAction: value => {} }
                FluentRadio { label: "Français"; value: "fr"; groupValue: "en"; changeAction: value => {} }
            }
        }
    }
}
