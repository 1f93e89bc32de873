import QtQuick
import Vesk.Meeting

// The meeting screens' stage pieces over one member's holder, for the gateway test: a square
// tile of `shown`, the member's own tile, and the shared-screen stage while a screen is shared.
Item {
    id: root

    required property MeetingCubit holder
    required property string shown
    required property string me

    MeetingStreamLookup {
        id: streams

        cubit: root.holder
    }

    MeetingTile {
        objectName: "tile"
        width: 180
        height: 180
        userId: root.shown
        name: "Shown"
        cameraOn: true
        speaking: root.holder.state.activeSpeakerId === root.shown
        lookup: streams
    }

    MeetingSelfTile {
        objectName: "self"
        y: 200
        width: 180
        height: 101.25
        userId: root.me
        name: "Me"
        cameraOn: true
        lookup: streams
    }

    MeetingSharedStage {
        x: 200
        width: 400
        height: 420
        visible: MeetingSceneRules.showsSharedStage(root.holder.state)
        cubit: root.holder
        lookup: streams
    }
}
