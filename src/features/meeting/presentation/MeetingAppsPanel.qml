pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The apps of the meeting: four tiles (whiteboard, notes, and two that open the quick poll), and
// the whiteboard or the notes once chosen, with Back to the tiles. It starts at the tiles each
// time the panel opens.
Item {
    id: root

    required property MeetingCubit cubit
    // Run once the quick poll's answer was sent.
    property var pollAnsweredAction: null
    // 0 the tiles, 1 the whiteboard, 2 the notes.
    property int view: 0

    function openPoll() {
        pollHost.active = true;
        pollHost.dialog.open();
    }

    objectName: "meeting-apps-panel"

    FluentLoader {
        anchors.fill: parent
        fill: true
        component: root.view === 1 ? whiteboard : root.view === 2 ? notes : grid
    }

    Component {
        id: grid

        Flickable {
            objectName: "meeting-apps-grid"
            contentHeight: tiles.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            GridLayout {
                id: tiles

                x: 12
                y: 12
                width: parent.width - 24
                columns: 2
                columnSpacing: 12
                rowSpacing: 12

                MeetingAppTile {
                    objectName: "meeting-app-whiteboard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 96
                    icon: 0xF8AB
                    label: L10n.french ? "Tableau blanc" : "Whiteboard"
                    pressAction: () => root.view = 1
                }

                MeetingAppTile {
                    objectName: "meeting-app-notes"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 96
                    icon: 0xF56C
                    label: "Notes"
                    pressAction: () => root.view = 2
                }

                MeetingAppTile {
                    objectName: "meeting-app-polls"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 96
                    icon: 0xF60D
                    label: L10n.french ? "Sondages" : "Polls"
                    pressAction: () => root.openPoll()
                }

                MeetingAppTile {
                    objectName: "meeting-app-sample"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 96
                    icon: 0xF134
                    label: "App name"
                    pressAction: () => root.openPoll()
                }
            }
        }
    }

    Component {
        id: whiteboard

        MeetingAppFrame {
            objectName: "meeting-app-frame-whiteboard"
            title: L10n.french ? "Tableau blanc" : "Whiteboard"
            backAction: () => root.view = 0

            FluentPlaceholderCanvas {
                anchors.fill: parent
                anchors.margins: 12
                title: L10n.french ? "Tableau blanc" : "Whiteboard"
                subtitle: L10n.french ? "Aucun moteur de dessin dans cette démonstration"
                                      : "No drawing engine in this demo"
            }
        }
    }

    Component {
        id: notes

        MeetingAppFrame {
            objectName: "meeting-app-frame-notes"
            title: "Notes"
            backAction: () => root.view = 0

            MeetingNotesView {
                anchors.fill: parent
                cubit: root.cubit
            }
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
