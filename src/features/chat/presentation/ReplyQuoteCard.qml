pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The message a reply answers: author, time and the start of its text. Placeholder look; the
// quote card replaces this file and keeps its properties.
Rectangle {
    id: root

    // { messageId, authorName, timeLabel, text }, or null.
    property var quote: null
    property int maxLines: 2
    property bool tappable: false
    // The card's right end (the composer's cancel-reply button).
    default property alias trailing: trailingSlot.data

    signal tapped()

    implicitWidth: row.implicitWidth + 12
    implicitHeight: row.implicitHeight + 8
    radius: 6
    color: FluentTheme.colors.background3

    RowLayout {
        id: row

        x: 8
        y: 4
        width: root.width - 12

        FluentText {
            Layout.fillWidth: true
            text: root.quote === null ? "" : (root.quote.authorName || (L10n.french ? "Utilisateur inconnu" : "Unknown user"))
                + "  " + root.quote.timeLabel + "\n" + root.quote.text
            textStyle: FluentTypography.caption1
            maximumLineCount: 1 + root.maxLines
            elide: Text.ElideRight
        }

        Item {
            id: trailingSlot

            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    TapHandler {
        enabled: root.tappable
        onTapped: root.tapped()
    }
}
