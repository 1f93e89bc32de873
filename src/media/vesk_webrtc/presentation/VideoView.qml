import QtQuick
import Vesk.WebRtc

// The one item that shows a media stream's video. Where Qt Quick renders through a graphics API,
// each picture is one opaque texture of the scene graph; where it renders in software, our own
// painter shows it. `contain` letterboxes the whole picture, else it covers the item and is
// cropped; `mirror` flips it left to right; pictures are filtered at low quality (no smoothing).
// A new `revision` attaches the stream again (its owner published new tracks into the same
// object). `radius` rounds the picture's corners: the software painter fills a rounded shape
// with the picture; on the graphics path a frame in `backdrop`, the colour around the view,
// covers what lies outside the rounded corners (drawn once, not per picture).
Item {
    id: view

    property MediaStream stream
    property bool contain: true
    property bool mirror: false
    property int revision: 0
    property real radius: 0
    property color backdrop: "transparent"
    readonly property bool hasVideo: feed.hasVideo
    // A picture fills the view (opaque): what lies under it need not be drawn.
    readonly property bool hasPicture: feed.hasPicture
    readonly property bool hardware: GraphicsInfo.api !== GraphicsInfo.Software

    clip: true

    SceneVideoItem {
        id: output
        anchors.fill: parent
        visible: view.hardware
        smooth: false
        contain: view.contain
        mirror: view.mirror
    }

    // A rounded frame as wide as the corners, outside the view but for its inner edge, which is
    // the view's rounded outline: the view's clip keeps only the corners' outer parts.
    Rectangle {
        objectName: "videoCorners"
        visible: view.hardware && view.radius > 0
        anchors.fill: parent
        anchors.margins: -view.radius
        radius: 2 * view.radius
        color: "transparent"
        border.width: view.radius
        border.color: view.backdrop
        antialiasing: true
    }

    SoftwareVideoItem {
        id: painter
        anchors.fill: parent
        visible: !view.hardware
        smooth: false
        contain: view.contain
        mirror: view.mirror
        radius: view.radius
    }

    VideoFeed {
        id: feed
        stream: view.stream
        revision: view.revision
        videoSink: view.hardware ? output.videoSink : painter.videoSink
    }
}
