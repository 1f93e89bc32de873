pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The sample app's panel: its placeholder content and a Quick poll button.
ColumnLayout {
    id: root

    // Run once the quick poll's answer was sent.
    property var pollAnsweredAction: null

    objectName: "meeting-app-panel"
    spacing: 12

    FluentPlaceholderCanvas {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 12
        title: "App name"
        subtitle: L10n.french ? "Aucun contenu applicatif dans cette démonstration" : "No app content in this demo"
    }

    FluentButton {
        objectName: "meeting-app-quick-poll"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.bottomMargin: 12
        label: L10n.french ? "Sondage rapide" : "Quick poll"
        icon: 0xE99F
        pressAction: () => {
            pollHost.active = true;
            pollHost.dialog.open();
        }
    }

    FluentLoader {
        id: pollHost

        readonly property QuickPollDialog dialog: pollHost.object as QuickPollDialog

        active: false
        component: QuickPollDialog {
            onFinished: result => {
                if (result === true && root.pollAnsweredAction !== null)
                    root.pollAnsweredAction.call(null);
            }
        }
    }
}
