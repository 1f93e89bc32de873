import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n

// A settings switch: "On" or "Off" in the secondary colour, then the kit's switch, which carries
// the row's label for assistive technologies.
RowLayout {
    id: root

    property bool value: false
    property var changeAction: null
    property string semanticLabel: ""
    readonly property alias toggle: toggle

    spacing: 12

    FluentText {
        objectName: "switchState"
        text: root.value ? (L10n.french ? "Activé" : "On") : (L10n.french ? "Désactivé" : "Off")
        textStyle: FluentTypography.body1
        color: FluentTheme.colors.foreground2
    }

    FluentSwitch {
        id: toggle

        objectName: "switch"
        value: root.value
        changeAction: root.changeAction
        semanticLabel: root.semanticLabel
    }
}
