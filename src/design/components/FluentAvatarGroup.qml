import QtQuick
import Vesk.Design

// The avatar of a group conversation: the first people's initials in slices of one circle.
// Nobody, one person and several each have a file of their own, so a group holds no component.
Item {
    id: root

    // Person records (or objects with id, name and presence).
    property var people: []
    property real size: 32

    width: root.size
    height: root.size
    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.role: Accessible.Graphic
    Accessible.name: (root.people || []).map(person => person.name).join(", ")

    FluentLoader {
        source: !root.people || root.people.length === 0 ? "AvatarGroupNobody.qml"
            : root.people.length === 1 ? "AvatarGroupOne.qml" : "AvatarGroupSlices.qml"
        initialProperties: ({group: root})
    }
}
