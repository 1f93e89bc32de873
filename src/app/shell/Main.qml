import QtQuick
import Vesk.App
import Vesk.Design

// The main window. Until start-up installs the application it shows only the theme's
// background, so its first frame costs little more than an empty window's; the shell with the
// routed page and the hosts of what opens over every page (MainContent.qml) are made once the
// application is installed. Start-up shows it once its options are set. A plain Window: the
// controls' window would load and register Qt Quick Controls before the first frame, which only
// the content needs (popups find the window's overlay all the same).
Window {
    id: window

    width: 1280
    height: 800
    minimumWidth: 640
    minimumHeight: 480
    visible: false
    title: "QuenorVesk"
    color: FluentTheme.colors.background1

    // What the window shows once the application is installed. Start-up has the engine compile it
    // in the background after the first frame (it looks here for the address).
    readonly property url contentUrl: Qt.resolvedUrl("MainContent.qml")

    // By URL rather than an inline component, so that none of the content's types is even
    // compiled before the first frame.
    Loader {
        id: content

        objectName: "windowContent"
        anchors.fill: parent
        source: AppScope.available ? window.contentUrl : ""
    }
}
