pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.More

// The member's saved messages (`open()`), as the chat store holds them when the dialog opens,
// each with "Unsave". The dialog's holder is made with it and goes with it.
FluentDialogRoute {
    id: route

    dialog: Component {
        FluentDialog {
            id: dialog

            property SavedMessagesCubit cubit: null
            readonly property bool empty: dialog.cubit === null || dialog.cubit.state.count === 0

            objectName: "savedMessagesDialog"
            title: L10n.french ? "Enregistrés" : "Saved"
            closeLabel: L10n.french ? "Fermer" : "Close"
            preferredWidth: 600
            actions: [
                FluentButton {
                    objectName: "closeSavedMessages"
                    label: L10n.french ? "Fermer" : "Close"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            Component.onCompleted: dialog.cubit = AppScope.createSavedMessagesCubit(dialog)

            // One of the two shows; a column leaves no room for the hidden one.
            Column {
                width: parent.width

                FluentEmptyState {
                    objectName: "savedMessagesEmpty"
                    visible: dialog.empty
                    width: parent.width
                    icon: 0xF1F5
                    title: L10n.french ? "Aucun message enregistré" : "No saved messages"
                    message: L10n.french ? "Les messages que vous enregistrez se retrouvent ici."
                                         : "Messages you save show up here."
                }

                Column {
                    objectName: "savedMessagesList"
                    visible: !dialog.empty
                    width: parent.width

                    Repeater {
                        model: dialog.cubit !== null ? dialog.cubit.messages : null

                        Item {
                            id: row

                            required property string messageId
                            required property var author
                            required property string conversationName
                            required property string text

                            objectName: "saved-" + row.messageId
                            width: parent.width
                            implicitHeight: rowLayout.implicitHeight + 12

                            RowLayout {
                                id: rowLayout

                                anchors.fill: parent
                                anchors.topMargin: 6
                                anchors.bottomMargin: 6
                                spacing: 0

                                FluentPersonAvatar {
                                    Layout.alignment: Qt.AlignTop
                                    size: 32
                                    person: row.author
                                }

                                ColumnLayout {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 12
                                    spacing: 2

                                    FluentText {
                                        objectName: "savedCaption"
                                        Layout.fillWidth: true
                                        text: row.author.name + " · " + (L10n.french ? "Dans " : "In ") + row.conversationName
                                        textFormat: Text.PlainText
                                        textStyle: FluentTypography.caption1
                                        color: FluentTheme.colors.foreground3
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }

                                    FluentText {
                                        objectName: "savedText"
                                        Layout.fillWidth: true
                                        text: row.text
                                        textFormat: Text.PlainText
                                        textStyle: FluentTypography.body1
                                        color: FluentTheme.colors.foreground1
                                        wrapMode: Text.Wrap
                                        elide: Text.ElideRight
                                        maximumLineCount: 3
                                    }
                                }

                                FluentIconButton {
                                    objectName: "unsave"
                                    Layout.alignment: Qt.AlignTop
                                    Layout.leftMargin: 8
                                    icon: 0xE198
                                    size: 16
                                    appearance: FluentButtonAppearance.Transparent
                                    tooltip: L10n.french ? "Ne plus enregistrer" : "Unsave"
                                    pressAction: () => dialog.cubit.unsave(row.messageId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
