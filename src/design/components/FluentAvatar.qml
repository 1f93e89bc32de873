import QtQuick
import Vesk.Design

// A person's avatar: the photo found for `userId` when there is one, else the initials of
// `name` on its colours, with a presence badge at the lower right when `presence` is given.
// With both `presence` and `userId`, the live presence replaces the one given.
Item {
    id: root

    property string name: ""
    property real size: 32
    // A Records presence status, or null for no badge.
    property var presence: null
    property string userId: ""
    // A square with rounded corners instead of a circle.
    property bool square: false

    readonly property var shownPresence: root.presence === null || root.presence === undefined ? null
        : source.hasLiveStatus ? source.liveStatus
        : root.presence
    readonly property bool photoShown: disc.photoShown

    width: root.size
    height: root.size
    implicitWidth: root.size
    implicitHeight: root.size
    Accessible.role: Accessible.Graphic
    Accessible.name: root.name
    // Without a name it tells nothing.
    Accessible.ignored: root.name === ""

    AvatarSource {
        id: source

        userId: root.userId
    }

    AvatarDisc {
        id: disc

        anchors.fill: parent
        name: root.name
        square: root.square
        photoUrl: source.photoUrl
    }

    // Not clipped: it reaches one pixel beyond the avatar's right and bottom edges.
    PresenceBadge {
        objectName: "presenceBadge"
        visible: root.shownPresence !== null
        status: root.shownPresence === null ? 0 : root.shownPresence
        size: root.size <= 24 ? 8 : root.size <= 40 ? 10 : 12
        x: root.size + 1 - width
        y: root.size + 1 - height
    }
}
