import QtQuick
import Vesk.Chat
import Vesk.Design
import Vesk.L10n

// Something that happened to the channel, as one centred sentence: no bubble, avatar, time or
// actions. A message without a system event draws nothing.
Item {
    id: root

    property string actorName: ""
    // The event's type ("SYSTEM_..."), or "" for none.
    property string systemType: ""
    // The member the event names, or null.
    property var systemTarget: null

    implicitWidth: label.implicitWidth
    implicitHeight: root.systemType !== "" ? label.implicitHeight : 0
    visible: root.systemType !== ""

    FluentText {
        id: label

        objectName: "system-line-text"
        width: root.width
        text: root.systemType !== ""
            ? MessageTexts.systemLine(L10n.french, root.actorName, root.systemType, root.systemTarget) : ""
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.foreground3
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
