import QtQuick
import Vesk.Design

// The avatar of a person record. Without `showPresence` it shows neither badge nor photo.
FluentAvatar {
    id: root

    // A person record (or any object with id, name and presence).
    property var person: null
    property bool showPresence: true

    name: root.person ? root.person.name : ""
    presence: root.showPresence && root.person ? root.person.presence : null
    userId: root.showPresence && root.person ? root.person.id : ""
}
