pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Who has read a message, or why nobody can be listed. Opened inside a FluentDialogRoute.
FluentDialog {
    id: root

    // ChatThreadHost.Liste, Personne, Desactive or Panne.
    property int body: ChatThreadHost.Panne
    // Person records, in the service's order (the list body only).
    property var readers: []

    objectName: "read-by-dialog"
    title: L10n.french ? "Vu par" : "Read by"
    preferredWidth: 360
    closeLabel: L10n.french ? "Fermer" : "Close"
    actions: [
        FluentButton {
            objectName: "read-by-close"
            label: L10n.french ? "Fermer" : "Close"
            appearance: FluentButtonAppearance.Secondary
            pressAction: () => FluentRoute.close(undefined)
        }
    ]

    FluentText {
        objectName: "read-by-message"
        visible: root.body !== ChatThreadHost.Liste
        width: parent ? parent.width : 0
        text: root.body === ChatThreadHost.Desactive
            ? (L10n.french ? "Les accusés de lecture sont désactivés pour ce canal."
                           : "Read receipts are disabled for this channel.")
            : root.body === ChatThreadHost.Personne
            ? (L10n.french ? "Personne n'a encore lu ce message." : "Nobody has read this message yet.")
            : (L10n.french ? "Impossible de savoir qui a lu." : "Could not load who has read this.")
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground1
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        visible: root.body === ChatThreadHost.Liste
        width: parent ? parent.width : 0
        spacing: 8

        FluentText {
            objectName: "read-by-count"
            text: MessageTexts.readersCount(L10n.french, root.readers.length)
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
        }

        ListView {
            objectName: "read-by-list"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(320, contentHeight)
            clip: true
            spacing: 4
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: root.body === ChatThreadHost.Liste ? root.readers : []

            delegate: RowLayout {
                id: reader

                required property var modelData

                objectName: "read-by-" + reader.modelData.id
                width: ListView.view.width
                spacing: 12

                FluentAvatar {
                    size: 32
                    name: reader.modelData.name
                    userId: reader.modelData.id
                }

                FluentText {
                    Layout.fillWidth: true
                    text: reader.modelData.name
                    textStyle: FluentTypography.body1
                    color: FluentTheme.colors.foreground1
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
        }
    }
}
