pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Chooses one of the member's recent files; `finished` carries it as an attachment row
// {fileRef, name, image, mime, size}, or undefined.
FluentDialogRoute {
    id: root

    property ComposerHost host: null

    // "loading", "failed" or "ready"
    property string phase: "loading"
    property var files: []

    function show() {
        root.phase = "loading";
        root.files = [];
        root.open();
        if (root.host !== null)
            root.host.loadRecentFiles();
        else
            root.phase = "ready";
    }

    objectName: "attach-dialog"

    Connections {
        target: root.host

        function onRecentFilesRead(files) {
            if (!root.visible)
                return;
            root.files = files;
            root.phase = "ready";
        }

        function onRecentFilesFailed() {
            if (root.visible)
                root.phase = "failed";
        }
    }

    dialog: Component {
        FluentDialog {
            title: L10n.french ? "Joindre" : "Attach"
            preferredWidth: 520
            closeLabel: L10n.french ? "Fermer" : "Close"
            actions: [
                FluentButton {
                    objectName: "attach-cancel"
                    label: L10n.french ? "Annuler" : "Cancel"
                    appearance: FluentButtonAppearance.Secondary
                    pressAction: () => FluentRoute.close(undefined)
                }
            ]

            Item {
                width: parent ? parent.width : 0
                implicitHeight: 320

                FluentSpinner {
                    anchors.centerIn: parent
                    visible: root.phase === "loading"
                }

                FluentEmptyState {
                    objectName: "attach-load-failed"
                    anchors.centerIn: parent
                    visible: root.phase === "failed"
                    icon: 0xE4D7
                    title: L10n.french ? "Impossible de charger les fichiers." : "Couldn't load files."
                }

                FluentEmptyState {
                    objectName: "attach-no-files"
                    anchors.centerIn: parent
                    visible: root.phase === "ready" && root.files.length === 0
                    icon: 0xE4D7
                    title: L10n.french ? "Aucun fichier récent" : "No recent files"
                }

                ListView {
                    anchors.fill: parent
                    visible: root.phase === "ready" && root.files.length > 0
                    clip: true
                    model: root.files

                    delegate: FluentPressable {
                        id: fileRow

                        required property var modelData

                        objectName: "attach-file-" + fileRow.modelData.fileRef
                        width: ListView.view.width
                        semanticLabel: fileRow.modelData.name
                        borderRadius: 4
                        padding: 8
                        tapAction: () => FluentRoute.close(fileRow.modelData)
                        contentItem: RowLayout {
                            spacing: 8

                            FluentIcon {
                                glyph: 0xE4D7
                                size: 20
                                color: FluentTheme.colors.foreground2
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0

                                FluentText {
                                    Layout.fillWidth: true
                                    text: fileRow.modelData.name
                                    textStyle: FluentTypography.body1
                                    color: FluentTheme.colors.foreground1
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }

                                FluentText {
                                    visible: text !== ""
                                    Layout.fillWidth: true
                                    text: fileRow.modelData.location
                                    textStyle: FluentTypography.caption1
                                    color: FluentTheme.colors.foreground2
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
