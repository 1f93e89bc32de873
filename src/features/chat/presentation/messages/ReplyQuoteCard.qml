pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// The message a reply answers: its author and time on one line, then the start of its text,
// behind a bar in the quote colour. Tappable, it leads to the quoted message.
Rectangle {
    id: root

    // { messageId, authorName, timeLabel, text }, or null.
    property var quote: null
    property int maxLines: 2
    property bool tappable: false
    // The card's right end (the composer's cancel-reply button).
    default property alias trailing: trailingSlot.data

    readonly property string authorLine: root.quote === null ? ""
        : (root.quote.authorName || (L10n.french ? "Utilisateur inconnu" : "Unknown user")) + "  "
            + (root.quote.timeLabel || "")

    signal tapped()

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: FluentTheme.colors.background3
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.authorLine + " " + (root.quote !== null ? root.quote.text : "")
    Accessible.onPressAction: if (root.tappable) root.tapped()
    // Tappable, Tab reaches it and Enter or Space taps it, with the kit's focus ring.
    Accessible.focusable: root.tappable
    Accessible.focused: root.activeFocus
    activeFocusOnTab: root.tappable
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()
    Keys.onSpacePressed: root.tapped()

    Rectangle {
        z: 2
        anchors.fill: parent
        visible: root.activeFocus
        radius: root.radius
        color: "transparent"
        border.width: 2
        border.color: FluentTheme.colors.strokeAccessible
    }

    Rectangle {
        width: 2
        height: root.height
        color: FluentTheme.colors.brandStroke1
    }

    RowLayout {
        id: row

        x: 10
        y: 6
        width: root.width - 14
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            FluentText {
                objectName: "quote-author"
                Layout.fillWidth: true
                text: root.authorLine
                textStyle: FluentTypography.caption1
                color: FluentTheme.colors.foreground3
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            FluentText {
                objectName: "quote-text"
                Layout.fillWidth: true
                text: root.quote !== null ? root.quote.text : ""
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
                maximumLineCount: Math.max(1, root.maxLines)
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
        }

        Item {
            id: trailingSlot

            Layout.alignment: Qt.AlignTop
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
