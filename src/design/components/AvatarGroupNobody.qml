import QtQuick
import Vesk.Design

// A group avatar with nobody in it (see FluentAvatarGroup).
FluentAvatar {
    id: root

    required property FluentAvatarGroup group

    name: "?"
    size: root.group.size
    // The group is the one picture read.
    Accessible.ignored: true
}
