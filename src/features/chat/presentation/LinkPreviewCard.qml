import QtQuick

// The preview of a message's first link. Empty for now; the preview card replaces this file and
// keeps its properties.
Item {
    // The link to preview, "https://" already put before a "www." link.
    property string url: ""
    property real maxWidth: 380
    property string messageId: ""

    implicitWidth: 0
    implicitHeight: 0
    visible: false
}
