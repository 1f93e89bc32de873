pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Core
import Vesk.Design

// The avatar of a conversation by its kind: the other person with presence, the group's
// slices, or the meeting glyph.
Item {
    id: root

    // A conversation record (or an object with kind and participants).
    property var conversation: null
    property real size: 32

    readonly property int kind: root.conversation ? root.conversation.kind : Records.OneToOne
    readonly property var participants: root.conversation ? root.conversation.participants : []

    width: root.size
    height: root.size
    implicitWidth: root.size
    implicitHeight: root.size

    FluentLoader {
        component: root.kind === Records.Group ? group : root.kind === Records.Meeting ? meeting : person
    }

    Component {
        id: person

        FluentPersonAvatar {
            person: root.participants.length > 0 ? root.participants[0] : null
            size: root.size
        }
    }

    Component {
        id: group

        FluentAvatarGroup {
            people: root.participants
            size: root.size
        }
    }

    Component {
        id: meeting

        MeetingAvatar {
            size: root.size
        }
    }
}
