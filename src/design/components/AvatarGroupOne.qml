import QtQuick
import Vesk.Design

// A group avatar of one person (see FluentAvatarGroup): their initials, without presence.
FluentPersonAvatar {
    id: root

    required property FluentAvatarGroup group

    person: root.group.people[0]
    size: root.group.size
    showPresence: false
    // The group is the one picture read.
    Accessible.ignored: true
}
