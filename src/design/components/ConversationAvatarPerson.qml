import QtQuick
import Vesk.Design

// A direct conversation's avatar (see ConversationAvatar): the other person, with presence.
FluentPersonAvatar {
    id: root

    required property ConversationAvatar avatar

    person: root.avatar.participants.length > 0 ? root.avatar.participants[0] : null
    size: root.avatar.size
}
