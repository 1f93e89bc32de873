import QtQuick
import Vesk.Design

// A group conversation's avatar (see ConversationAvatar): its people's slices.
FluentAvatarGroup {
    id: root

    required property ConversationAvatar avatar

    people: root.avatar.participants
    size: root.avatar.size
}
