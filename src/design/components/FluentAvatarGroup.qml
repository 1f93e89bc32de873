pragma ComponentBehavior: Bound
import QtQuick
import Vesk.Design

// The avatar of a group conversation: the first people's initials in slices of one circle.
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
        component: !root.people || root.people.length === 0 ? nobody
            : root.people.length === 1 ? one : several
    }

    Component {
        id: nobody

        FluentAvatar {
            name: "?"
            size: root.size
            // The group is the one picture read.
            Accessible.ignored: true
        }
    }

    Component {
        id: one

        FluentPersonAvatar {
            person: root.people[0]
            size: root.size
            showPresence: false
            Accessible.ignored: true
        }
    }

    Component {
        id: several

        AvatarGroupDisc {
            width: root.size
            height: root.size
            implicitWidth: root.size
            implicitHeight: root.size
            names: root.people.slice(0, 3).map(person => person.name)
            ringColor: FluentTheme.colors.background1
        }
    }
}
