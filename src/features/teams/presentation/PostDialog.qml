pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Teams

// "New post", or "Reply" to a message: a text of three to five lines (Enter starts a new line).
// The primary button is usable once the text holds more than white space and hands the trimmed
// text over: a new post goes to the channel, a reply quotes its message. Cancel and the close
// button send nothing; the text goes with the dialog.
FluentDialogRoute {
    id: root

    property TeamsScreenActions actions: null
    property string draft: ""
    // {messageId, authorName, text} of the message answered, or null for a new post.
    property var answering: null

    readonly property bool replying: root.answering !== null
    readonly property string trimmed: root.actions !== null ? root.actions.postText(root.draft) : ""

    function openFor(message) {
        root.answering = message;
        root.draft = "";
        root.open();
    }

    objectName: "post-dialog"
    onFinished: result => {
        if (typeof result === "string" && result !== "") {
            if (root.replying)
                root.actions.reply(root.answering.messageId, result);
            else
                root.actions.cubit.send(result);
        }
        root.draft = "";
        root.answering = null;
    }

    dialog: Component {
        FluentDialog {
            title: root.replying ? (L10n.french ? "Répondre" : "Reply")
                : (L10n.french ? "Nouvelle publication" : "New post")
            preferredWidth: 600
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "post-dialog-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                },
                FluentButton {
                    objectName: "post-dialog-send"
                    label: root.replying ? (L10n.french ? "Envoyer" : "Send")
                        : (L10n.french ? "Nouvelle publication" : "New post")
                    appearance: FluentButtonAppearance.Primary
                    pressAction: root.trimmed !== "" ? () => FluentRoute.close(root.trimmed) : null
                }
            ]

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 0

                Rectangle {
                    objectName: "post-dialog-answered"
                    visible: root.replying
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    implicitHeight: answered.implicitHeight + 24
                    radius: 10
                    color: FluentTheme.colors.subtleBackgroundHover

                    ColumnLayout {
                        id: answered

                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 2

                        FluentText {
                            Layout.fillWidth: true
                            text: root.replying ? root.answering.authorName : ""
                            textStyle: FluentTypography.caption1Strong
                            color: FluentTheme.colors.foreground3
                            elide: Text.ElideRight
                        }

                        FluentText {
                            Layout.fillWidth: true
                            text: root.replying ? root.answering.text : ""
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground2
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                }

                FluentTextInput {
                    objectName: "post-dialog-input"
                    Layout.fillWidth: true
                    hint: L10n.french ? "Taper un message" : "Type a message"
                    autofocus: true
                    minLines: 3
                    maxLines: 5
                    text: root.draft
                    changeAction: text => root.draft = text
                }
            }
        }
    }
}
