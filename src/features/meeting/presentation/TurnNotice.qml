import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// Warns, once the relay test of this page says so, that no TURN relay answered. While the test
// runs, and when a relay answered or the test could not run, it takes no space.
Item {
    id: root

    // The page's relay test (one a page).
    property TurnCheck check: AppScope.createTurnCheck(root)
    readonly property bool warning: root.check !== null && root.check.noRelay

    objectName: "meeting-turn-notice"
    implicitHeight: root.warning ? row.implicitHeight + 12 : 0
    visible: root.warning
    Component.onCompleted: {
        if (root.check !== null)
            root.check.start();
    }

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 8

        FluentIcon {
            Layout.alignment: Qt.AlignTop
            glyph: 0xF868
            size: 16
            color: FluentTheme.colors.warningForeground
        }

        FluentText {
            objectName: "meeting-turn-notice-text"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: L10n.french
                ? "Le relais TURN est indisponible : l'appel peut quand même fonctionner en direct (réseau local) ; il échouera derrière un pare-feu strict."
                : "The TURN relay is unavailable: the call can still work directly (local network); it will fail behind a strict firewall."
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.warningForeground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
