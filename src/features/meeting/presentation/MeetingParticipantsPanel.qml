import QtQuick
import Vesk.Meeting

// The participants panel's body: placeholder until the participants panel lands.
Item {
    id: root

    required property MeetingCubit cubit
    required property InMeetingScene scene

    signal notice(string text)

    objectName: "meeting-participants-panel"
}
