import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// A transient banner 24 pixels above the bottom of the window with an Undo button: it goes after
// 4 seconds, on Close or on Undo (which then runs `undoAction`), and only once.
Item {
    id: root

    property string message: ""
    property var undoAction: null
    property bool dismissed: false

    function dismiss() {
        if (root.dismissed)
            return;
        root.dismissed = true;
        timer.stop();
        root.destroy();
    }

    function undo() {
        const action = root.undoAction;
        root.dismiss();
        if (action !== null)
            action.call(null);
    }

    objectName: "undo-banner"
    visible: !root.dismissed
    anchors.fill: parent
    z: 1000

    Timer {
        id: timer

        objectName: "undo-banner-timer"
        interval: 4000
        running: true
        onTriggered: root.dismiss()
    }

    FluentShadow {
        anchors.fill: card
        anchors.margins: -extent
        kind: FluentShadow.Menu
        radius: 14
    }

    Rectangle {
        id: card

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(480, parent.width - 32)
        height: row.implicitHeight + 16
        radius: 14
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: FluentTheme.colors.stroke2

        RowLayout {
            id: row

            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8

            FluentText {
                objectName: "undo-banner-message"
                Layout.fillWidth: true
                text: root.message
                textStyle: FluentTypography.body1
                color: FluentTheme.colors.foreground1
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            FluentButton {
                objectName: "undo-banner-undo"
                icon: 0xF199
                label: L10n.french ? "Annuler" : "Undo"
                appearance: FluentButtonAppearance.Subtle
                pressAction: () => root.undo()
            }

            FluentIconButton {
                objectName: "undo-banner-close"
                icon: 0xF368
                size: 16
                tooltip: L10n.french ? "Fermer" : "Close"
                pressAction: () => root.dismiss()
            }
        }
    }
}
