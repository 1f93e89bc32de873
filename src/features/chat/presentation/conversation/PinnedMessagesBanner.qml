pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// The open conversation's pinned messages above its list: how many there are, unfolding into
// one row each that goes to the message, unpins it, or hides it for oneself.
// Takes no room while nothing is pinned.
Rectangle {
    id: root

    property ChatCubit cubit: null
    // Goes to a message of the list, given its id.
    property var openAction: null
    // Offers "Hide for me" (the desktop canvas; only against the service).
    property bool offerHideForMe: false

    readonly property string countText: L10n.current.plural(bannerState.count, L10n.french
        ? {one: "# message épinglé", other: "# messages épinglés"}
        : {one: "# pinned message", other: "# pinned messages"})

    objectName: "pinned-messages-banner"
    visible: bannerState.count > 0
    implicitHeight: column.implicitHeight + 1
    color: FluentTheme.colors.background2

    PinnedBannerState {
        id: bannerState

        cubit: root.cubit
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: FluentTheme.colors.stroke2
    }

    ColumnLayout {
        id: column

        width: root.width
        spacing: 0

        FluentPressable {
            objectName: "pinned-messages-toggle"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            leftPadding: 20
            rightPadding: 16
            tooltip: bannerState.expanded ? (L10n.french ? "Réduire" : "Collapse")
                : (L10n.french ? "Développer" : "Expand")
            semanticLabel: root.countText
            tapAction: () => bannerState.toggle()
            contentItem: RowLayout {
                spacing: 8

                FluentIcon {
                    glyph: 0xF60B
                    filled: true
                    size: 16
                    color: FluentTheme.colors.foreground2
                }

                FluentText {
                    objectName: "pinned-messages-count"
                    Layout.fillWidth: true
                    text: root.countText
                    textStyle: FluentTypography.caption1Strong
                    color: FluentTheme.colors.foreground1
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                FluentIcon {
                    objectName: "pinned-messages-chevron"
                    glyph: bannerState.expanded ? 0xF2B6 : 0xF2A3
                    size: 16
                    color: FluentTheme.colors.foreground2
                }
            }
        }

        Repeater {
            model: bannerState.expanded && root.cubit !== null ? root.cubit.pinnedMessages : null

            RowLayout {
                id: pinnedRow

                // The row's roles ("id" cannot be a property's name).
                required property var model
                readonly property string messageId: pinnedRow.model.id
                readonly property string authorName: PersonDisplay.displayNameOrUnknown(L10n.current,
                    pinnedRow.model.authorName)

                objectName: "pinned-" + pinnedRow.messageId
                Layout.fillWidth: true
                Layout.rightMargin: 12
                spacing: 4

                FluentPressable {
                    objectName: "pinned-open"
                    Layout.fillWidth: true
                    leftPadding: 20
                    rightPadding: 8
                    topPadding: 6
                    bottomPadding: 6
                    tooltip: L10n.french ? "Aller au message" : "Go to message"
                    semanticLabel: pinnedRow.model.text
                    tapAction: () => root.openAction.call(null, pinnedRow.messageId)
                    contentItem: RowLayout {
                        spacing: 8

                        FluentAvatar {
                            Layout.alignment: Qt.AlignTop
                            size: 24
                            userId: pinnedRow.model.authorId
                            name: pinnedRow.authorName
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            FluentText {
                                Layout.fillWidth: true
                                text: pinnedRow.authorName + " · " + pinnedRow.model.timeLabel
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.foreground2
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }

                            FluentText {
                                Layout.fillWidth: true
                                text: pinnedRow.model.text
                                textStyle: FluentTypography.body1
                                color: FluentTheme.colors.foreground1
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                maximumLineCount: 2
                            }
                        }
                    }
                }

                FluentIconButton {
                    objectName: "pin-hide-self-" + pinnedRow.messageId
                    visible: root.offerHideForMe && bannerState.canHideForMe
                    icon: 0xE5F5
                    size: 16
                    appearance: FluentButtonAppearance.Transparent
                    tooltip: L10n.french ? "Masquer pour moi" : "Hide for me"
                    pressAction: () => bannerState.hideForMe(pinnedRow.messageId)
                }

                FluentIconButton {
                    objectName: "pin-unpin-" + pinnedRow.messageId
                    icon: 0xF603
                    size: 16
                    appearance: FluentButtonAppearance.Transparent
                    tooltip: L10n.french ? "Détacher" : "Unpin"
                    pressAction: () => bannerState.unpin(pinnedRow.messageId)
                }
            }
        }
    }
}
