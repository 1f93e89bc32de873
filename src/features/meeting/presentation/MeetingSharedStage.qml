import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The stage while a screen is shared: the participants in the filmstrip above, the shared
// screen below it, whole and never mirrored.
ColumnLayout {
    id: root

    required property MeetingCubit cubit
    property MeetingStreamLookup lookup: null
    readonly property meetingState meeting: root.cubit.state
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property string sharerId: root.meeting.sharing ? MeetingSceneRules.meId(root.meeting)
                                                            : MeetingSceneRules.presenterId(root.meeting)
    // The sharer's screen, else their main stream; none in a demo.
    readonly property QtObject screen: root.lookup !== null && root.lookup.generation >= 0 && root.meeting.live
                                       && root.sharerId !== "" ? root.lookup.screenStreamFor(root.sharerId) : null
    readonly property QtObject stream: root.screen !== null ? root.screen
        : root.lookup !== null && root.lookup.generation >= 0 && root.meeting.live && root.sharerId !== ""
          ? root.lookup.streamFor(root.sharerId) : null

    objectName: "meeting-shared-stage"
    spacing: 8

    MeetingFilmstrip {
        Layout.fillWidth: true
        Layout.preferredHeight: 136
        cubit: root.cubit
        lookup: root.lookup
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        FluentPlaceholderCanvas {
            anchors.fill: parent
            visible: root.stream === null
            title: L10n.french ? "Contenu partagé" : "Shared content"
            subtitle: root.meeting.live ? ""
                                        : (L10n.french ? "Aucun flux de partage dans cette démonstration"
                                                       : "No shared stream in this demo")
        }

        Rectangle {
            anchors.fill: parent
            visible: root.stream !== null
            radius: 14
            color: root.scenePalette.tile
            clip: true

            MeetingVideoSurface {
                objectName: "meeting-shared-screen"
                radius: 14
                backdrop: root.scenePalette.background
                anchors.fill: parent
                stream: root.stream
                contain: true
                mirror: false
                revision: root.lookup !== null && root.lookup.generation >= 0
                          ? root.lookup.revisionFor(root.sharerId) : 0
            }
        }
    }
}
