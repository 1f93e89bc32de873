pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A text button in one of four appearances. Without `pressAction` it shows its disabled look.
//
//     FluentButton { label: "Retry"; appearance: FluentButtonAppearance.Primary; pressAction: () => cubit.load() }
FluentButtonBase {
    id: root

    property string label: ""
    // A glyph of the regular face before the label; 0: none.
    property int icon: 0
    property bool showChevron: false
    // Take the whole width offered, content centred.
    property bool expand: false

    readonly property color foreground: !root.enabled ? FluentTheme.colors.foregroundDisabled
        : root.appearance === FluentButtonAppearance.Primary ? "#FFFFFFFF"
        : root.appearance === FluentButtonAppearance.Secondary ? FluentTheme.colors.foreground1
        : FluentTheme.colors.foreground2

    semanticLabel: root.label
    leftPadding: 12
    rightPadding: 12
    topPadding: 5
    bottomPadding: 5
    Layout.fillWidth: root.expand
    borderColor: root.enabled ? FluentTheme.colors.stroke1 : FluentTheme.colors.strokeDisabled

    // Spacers on both sides centre the content when the button is wider than it.
    contentItem: RowLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
        }

        // The glyphs are made only for the buttons that show them: a hidden one would still load
        // its face at its size.
        FluentLoader {
            active: root.icon !== 0
            visible: active
            fill: true
            Layout.rightMargin: 4
            component: FluentIcon {
                glyph: root.icon
                size: 20
                color: root.foreground
            }
        }

        FluentText {
            objectName: "buttonLabel"
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.leftMargin: 2
            Layout.bottomMargin: 2
            text: root.label
            textStyle: FluentTypography.body1Strong
            color: root.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        FluentLoader {
            active: root.showChevron
            visible: active
            fill: true
            Layout.leftMargin: 4
            component: FluentIcon {
                glyph: 0xF2A1
                size: 12
                color: root.foreground
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
