import QtQuick
import Vesk.Design

// A meeting chat's avatar (see ConversationAvatar): the meeting glyph.
MeetingAvatar {
    id: root

    required property ConversationAvatar avatar

    size: root.avatar.size
}
