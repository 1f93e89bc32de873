import QtQuick
import QtMultimedia
import Vesk.WebRtc

// The one item that shows a media stream's video. Hardware-rendered windows use VideoOutput;
// where Qt Quick renders in software, VideoOutput stays black and our own painter shows it.
Item {
    id: view

    property MediaStream stream
    readonly property bool hasVideo: feed.hasVideo
    readonly property bool hardware: GraphicsInfo.api !== GraphicsInfo.Software

    VideoOutput {
        id: output
        anchors.fill: parent
        visible: view.hardware
    }

    SoftwareVideoItem {
        id: painter
        anchors.fill: parent
        visible: !view.hardware
    }

    VideoFeed {
        id: feed
        stream: view.stream
        videoSink: view.hardware ? output.videoSink : painter.videoSink
    }
}
