import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// One kind of device in the device settings: a drop-down of the devices showing the one in use,
// or, when the machine has none of that kind, a line that says so.
ColumnLayout {
    id: root

    required property string label
    // Device ids in list order.
    required property var devices
    required property string inUse
    required property var nameOf
    required property var chooseAction

    spacing: 0

    FluentText {
        objectName: "deviceChoiceNone"
        visible: root.devices.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        wrapMode: Text.Wrap
        textStyle: FluentTypography.caption1
        color: FluentTheme.colors.foreground2
        text: L10n.french ? "Aucun appareil « " + root.label + " » détecté."
                          : "No “" + root.label + "” device detected."
    }

    FluentDropdown {
        objectName: "deviceChoiceList"
        visible: root.devices.length > 0
        Layout.fillWidth: true
        Layout.bottomMargin: 16
        fieldWidth: Infinity
        label: root.label
        items: root.devices
        value: root.inUse
        labelOf: deviceId => root.nameOf.call(null, deviceId)
        changeAction: deviceId => root.chooseAction.call(null, deviceId)
    }
}
