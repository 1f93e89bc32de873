import QtQuick
import Vesk.Design

// A group avatar of several people (see FluentAvatarGroup): the first three in slices.
AvatarGroupDisc {
    id: root

    required property FluentAvatarGroup group

    width: root.group.size
    height: root.group.size
    implicitWidth: root.group.size
    implicitHeight: root.group.size
    names: root.group.people.slice(0, 3).map(person => person.name)
    ringColor: FluentTheme.colors.background1
}
