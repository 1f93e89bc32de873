import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A radio choice as a whole row: the radio mark (filled in the accent colour when `selected`)
// and the label; a press anywhere on the row runs `tapAction` (none: the row is disabled).
FluentPressable {
    id: root

    property string label: ""

    enabled: root.tapAction !== null
    borderRadius: 6
    topPadding: 6
    bottomPadding: 6
    leftPadding: 0
    rightPadding: 0
    semanticLabel: root.label
    accessibleRole: Accessible.RadioButton
    accessibleCheckable: true
    accessibleChecked: root.selected
    accessibleSelected: false
    selectedBackground: root.restBackground

    contentItem: RowLayout {
        spacing: 10

        FluentIcon {
            objectName: "radioMark"
            glyph: root.selected ? 0xF64E : 0xF644
            filled: root.selected
            size: 18
            color: root.selected ? FluentTheme.colors.brandForeground1 : FluentTheme.colors.foreground2
        }

        FluentText {
            Layout.fillWidth: true
            text: root.label
            textStyle: FluentTypography.body1
            color: FluentTheme.colors.foreground1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
