pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Finds messages of the open conversation by text, author, attachment and link. The canvas shows
// it beside the message list; the phone view in place of the list.
Rectangle {
    id: root

    property ChatCubit cubit: null
    // The conversation's participants, as the conversation record gives them.
    property var participants: []
    property var closeAction: null
    // Takes the id of the message to go to.
    property var openAction: null
    // The phone view fills its width; the canvas gives the panel its own column.
    property bool phone: false

    readonly property ConversationSearch search: searchState

    objectName: "conversation-search-panel"
    implicitWidth: 340
    color: FluentTheme.colors.background2
    Component.onCompleted: searchField.focusEditor()
    Keys.onEscapePressed: if (root.closeAction !== null) root.closeAction.call(null)

    ConversationSearch {
        id: searchState

        cubit: root.cubit
        participants: root.participants
    }

    // A one-line border on the start side.
    Rectangle {
        visible: !root.phone
        width: 1
        height: parent.height
        color: FluentTheme.colors.stroke2
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: root.phone ? 0 : 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 8

            FluentText {
                objectName: "conversation-search-title"
                Layout.fillWidth: true
                text: L10n.french ? "Rechercher dans la conversation" : "Search in conversation"
                textStyle: FluentTypography.body1Strong
                color: FluentTheme.colors.foreground1
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            FluentIconButton {
                objectName: "conversation-search-close"
                icon: 0xF369
                tooltip: L10n.french ? "Fermer" : "Close"
                pressAction: root.closeAction !== null ? () => root.closeAction() : null
            }
        }

        FluentSearchField {
            id: searchField

            objectName: "conversation-search-field"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            hint: L10n.french ? "Entrez un mot clé de recherche…" : "Enter a search keyword…"
            autofocus: true
            changeAction: text => searchState.query = text
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 8

            FluentFilterPill {
                id: authorPill

                objectName: "conversation-search-author"
                label: searchState.authorName !== "" ? searchState.authorName : (L10n.french ? "De" : "From")
                selected: searchState.authorId !== ""
                menuTooltip: L10n.french ? "De" : "From"
                menuAction: anchor => authorMenu.openFor(authorPill)
            }

            FluentFilterPill {
                objectName: "conversation-search-with-attachment"
                label: L10n.french ? "Avec pièce jointe" : "With attachment"
                selected: searchState.withAttachment
                tapAction: () => searchState.toggleAttachment()
            }

            FluentFilterPill {
                objectName: "conversation-search-with-link"
                label: L10n.french ? "Avec lien" : "With link"
                selected: searchState.withLink
                tapAction: () => searchState.toggleLink()
            }
        }

        FluentDivider {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            FluentEmptyState {
                objectName: "conversation-search-start"
                visible: searchState.blank
                anchors.fill: parent
                icon: 0xF68F
                title: L10n.french ? "Rechercher dans cette conversation" : "Search in this conversation"
                message: L10n.french
                    ? "Recherchez les messages, les fichiers et les URL partagés dans cette conversation."
                    : "Search the messages, files and URLs shared in this conversation."
            }

            FluentEmptyState {
                objectName: "conversation-search-none"
                visible: !searchState.blank && searchState.hitCount === 0
                anchors.fill: parent
                icon: 0xF68F
                title: searchState.noResultsTitle(L10n.french, searchState.query)
                message: L10n.french ? "Vérifiez l'orthographe ou essayez d'autres termes."
                                     : "Check the spelling or try different terms."
            }

            ListView {
                id: hitList

                objectName: "conversation-search-hits"
                visible: !searchState.blank && searchState.hitCount > 0
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: searchState.hits
                reuseItems: true

                delegate: FluentPressable {
                    id: tile

                    // The row's roles ("id" cannot be a property's name).
                    required property var model

                    readonly property string messageId: tile.model.id
                    readonly property string authorName: tile.model.authorName
                    readonly property string shown: tile.model.text.trim() !== "" ? tile.model.text
                        : tile.model.attachments.length > 0 ? tile.model.attachments[0].name : ""

                    objectName: "search-hit-" + tile.messageId
                    width: ListView.view.width
                    tooltip: L10n.french ? "Aller au message" : "Go to message"
                    semanticLabel: tile.authorName + " " + tile.shown
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 10
                    bottomPadding: 10
                    tapAction: () => {
                        if (root.openAction !== null)
                            root.openAction(tile.messageId);
                    }

                    contentItem: ColumnLayout {
                        spacing: 4

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            FluentAvatar {
                                size: 24
                                name: tile.authorName
                                userId: tile.model.authorId
                            }

                            FluentText {
                                objectName: "search-hit-author"
                                Layout.fillWidth: true
                                text: tile.authorName !== "" ? tile.authorName
                                    : (L10n.french ? "Utilisateur inconnu" : "Unknown user")
                                textStyle: FluentTypography.body1Strong
                                color: FluentTheme.colors.foreground1
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }

                            FluentText {
                                text: tile.model.timeLabel
                                textStyle: FluentTypography.caption1
                                color: FluentTheme.colors.foreground3
                            }
                        }

                        // For reading: a click anywhere on the tile goes to the message.
                        MessageText {
                            objectName: "search-hit-text"
                            visible: tile.shown !== ""
                            enabled: false
                            clip: true
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(40, implicitHeight)
                            messageText: tile.shown
                            searchTerm: searchState.trimmedQuery
                            maxLines: 2
                            textStyle: FluentTypography.body1
                        }
                    }
                }
            }
        }
    }

    // Made when it first opens: a long participant list costs nothing until then.
    FluentMenuHost {
        id: authorMenu

        component: FluentMenu {
            objectName: "conversation-search-author-menu"
            minWidth: 240

            FluentMenuItem {
                objectName: "conversation-search-anyone"
                label: L10n.french ? "Tout le monde" : "Anyone"
                checked: searchState.authorId === ""
                pressAction: () => searchState.chooseAuthor("")
            }

            FluentMenuDivider {}

            Repeater {
                model: root.participants

                FluentMenuItem {
                    required property var modelData

                    objectName: "conversation-search-author-" + modelData.id
                    label: modelData.name
                    icon: 0xF5BD
                    checked: searchState.authorId === modelData.id
                    pressAction: () => searchState.chooseAuthor(modelData.id)
                }
            }
        }
    }
}
