pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Adds and deletes the workspace's custom emojis. The picture of a new emoji is chosen among
// the recent files; when the dialog closes the workspace's emojis are read again.
FluentDialogRoute {
    id: root

    property CustomEmojiLookup lookup: null
    property ComposerHost host: null

    property var emojis: null
    property string code: ""
    property string error: ""
    property string pendingCode: ""

    function show() {
        if (root.lookup === null || !root.lookup.available)
            return;
        root.emojis = null;
        root.code = "";
        root.error = "";
        root.open();
        root.lookup.readForManager();
    }

    function add() {
        const code = root.code.trim();
        if (!root.lookup.validCode(code)) {
            root.error = L10n.french ? "Le code doit faire 2 à 32 caractères : lettres minuscules, chiffres ou _."
                                     : "The code must be 2 to 32 characters: lowercase letters, digits or _.";
            return;
        }
        root.pendingCode = code;
        picture.show();
    }

    objectName: "custom-emoji-manager"
    onFinished: {
        if (root.lookup !== null)
            root.lookup.reload();
    }

    Connections {
        target: root.lookup

        function onManagerLoaded(emojis) {
            if (root.visible)
                root.emojis = emojis;
        }

        function onCreated(ok) {
            if (!root.visible)
                return;
            if (ok) {
                root.code = "";
                root.error = "";
                root.lookup.readForManager();
            } else {
                root.error = L10n.french ? "L'émoji n'a pas pu être créé." : "The emoji couldn't be created.";
            }
        }

        function onRemoved(ok) {
            if (!root.visible)
                return;
            root.error = ok ? "" : (L10n.french ? "L'émoji n'a pas pu être supprimé." : "The emoji couldn't be deleted.");
            if (ok)
                root.lookup.readForManager();
        }
    }

    AttachDialog {
        id: picture

        host: root.host
        onFinished: result => {
            if (result !== undefined && result !== null && root.visible)
                root.lookup.create(root.pendingCode, result.fileRef);
        }
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Gérer les émojis de l'espace" : "Manage workspace emojis"
            preferredWidth: 460
            closeLabel: L10n.french ? "Fermer" : "Close"

            ColumnLayout {
                width: parent ? parent.width : 0
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    FluentTextInput {
                        objectName: "custom-emoji-code"
                        Layout.fillWidth: true
                        hint: L10n.french ? "code (lettres minuscules, chiffres, _)" : "code (lowercase letters, digits, _)"
                        text: root.code
                        changeAction: text => root.code = text
                        submitAction: () => root.add()
                    }

                    FluentButton {
                        objectName: "custom-emoji-add"
                        label: L10n.french ? "Ajouter" : "Add"
                        appearance: FluentButtonAppearance.Primary
                        pressAction: () => root.add()
                    }
                }

                FluentText {
                    objectName: "custom-emoji-error"
                    visible: root.error !== ""
                    Layout.fillWidth: true
                    text: root.error
                    textStyle: FluentTypography.caption1
                    color: FluentTheme.colors.dangerForeground
                    wrapMode: Text.Wrap
                }

                FluentSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.emojis === null
                }

                FluentText {
                    objectName: "custom-emoji-none"
                    visible: root.emojis !== null && root.emojis.length === 0
                    text: L10n.french ? "Aucun émoji personnalisé pour l'instant." : "No custom emoji yet."
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground2
                }

                Repeater {
                    model: root.emojis !== null ? root.emojis : []

                    RowLayout {
                        id: emojiRow

                        required property var modelData

                        objectName: "custom-emoji-row-" + emojiRow.modelData.shortcode
                        Layout.fillWidth: true
                        spacing: 8

                        CustomEmojiImage {
                            shortcode: emojiRow.modelData.shortcode
                            url: emojiRow.modelData.url
                            size: 24
                        }

                        FluentText {
                            Layout.fillWidth: true
                            text: ":" + emojiRow.modelData.shortcode + ":"
                            textStyle: FluentTypography.body1
                            color: FluentTheme.colors.foreground1
                        }

                        FluentIconButton {
                            objectName: "custom-emoji-delete-" + emojiRow.modelData.shortcode
                            icon: 0xF34C
                            tooltip: L10n.french ? "Supprimer l'émoji" : "Delete emoji"
                            pressAction: () => root.lookup.remove(emojiRow.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
