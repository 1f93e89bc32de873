import QtQuick

// Draws one media stream through the engine's video item, which the media module brings: it
// is loaded by address once there is a stream to show (the module is loaded by then). The
// surface owns no stream; a new stream or revision attaches it again, a change of `mirror` or
// `contain` only redraws. `radius` rounds the picture to its frame's corners,
// `backdrop` being the colour around the frame.
Item {
    id: root

    property QtObject stream: null
    property bool contain: false
    property bool mirror: false
    property int revision: 0
    property real radius: 0
    property color backdrop: "transparent"
    readonly property bool ready: loader.status === Loader.Ready
    // The engine's video item once loaded: it says whether a picture is shown (`hasVideo`).
    readonly property QtObject view: loader.item
    // A picture is shown: with `contain` false it covers the whole surface. (The item's type
    // comes with the media module, so it is read untyped.)
    readonly property var loadedView: loader.item
    readonly property bool showsPicture: root.visible && root.loadedView !== null && root.loadedView.hasPicture === true

    Loader {
        id: loader

        anchors.fill: parent
        active: root.stream !== null
        source: "qrc:/qt/qml/Vesk/WebRtc/VideoView.qml"
    }

    Binding {
        target: loader.item
        property: "stream"
        value: root.stream
        when: root.ready
    }

    Binding {
        target: loader.item
        property: "contain"
        value: root.contain
        when: root.ready
    }

    Binding {
        target: loader.item
        property: "mirror"
        value: root.mirror
        when: root.ready
    }

    Binding {
        target: loader.item
        property: "backdrop"
        value: root.backdrop
        when: root.ready
    }

    Binding {
        target: loader.item
        property: "radius"
        value: root.radius
        when: root.ready
    }

    Binding {
        target: loader.item
        property: "revision"
        value: root.revision
        when: root.ready
    }
}
