import QtQuick
import Vesk.Core
import Vesk.Design

// The avatar of a conversation by its kind: the other person with presence, the group's
// slices, or the meeting glyph. Each kind's picture comes from a file of its own: a list of
// conversations holds no component per row for the kinds its rows are not.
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
        source: root.kind === Records.Group ? "ConversationAvatarGroup.qml"
            : root.kind === Records.Meeting ? "ConversationAvatarMeeting.qml" : "ConversationAvatarPerson.qml"
        initialProperties: ({avatar: root})
    }
}
