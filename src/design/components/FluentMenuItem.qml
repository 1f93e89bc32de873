import QtQuick
import QtQuick.Layouts
import Vesk.Design

// An entry of a menu. Without `pressAction` it is drawn disabled and ignores input.
FluentPressable {
    id: root

    property string label: ""
    // A glyph of the regular face; 0: none.
    property int icon: 0
    property var pressAction: null
    property string shortcut: ""
    property bool danger: false
    // null: no check column; true or false: the column, with or without the mark.
    property var checked: null
    // The column without a mark also for an entry that is not ticked, so that the labels of a
    // menu whose other entries tick line up.
    property bool checkColumn: root.checked !== null && root.checked !== undefined
    property Item trailing: null
    // A long label goes on as many lines as it needs instead of ending in an ellipsis.
    property bool wraps: false

    readonly property color foreground: !root.enabled ? FluentTheme.colors.foregroundDisabled
        : root.danger ? FluentTheme.colors.dangerForeground
        : FluentTheme.colors.foreground1

    // The menu goes first, so an action that opens a dialog opens it once the menu is gone.
    function choose() {
        FluentRoute.close(undefined);
        root.pressAction.call(null);
    }

    Layout.fillWidth: true
    enabled: root.pressAction !== null
    tapAction: root.choose
    semanticLabel: root.label
    accessibleRole: Accessible.MenuItem
    accessibleCheckable: root.checked === true || root.checked === false
    accessibleChecked: root.checked === true
    borderRadius: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6

    contentItem: RowLayout {
        spacing: 0

        Item {
            visible: root.checkColumn
            Layout.preferredWidth: 20
            Layout.preferredHeight: 16
            Layout.rightMargin: 8

            FluentIcon {
                objectName: "checkMark"
                anchors.centerIn: parent
                visible: root.checked === true
                glyph: 0xE305
                size: 16
                color: root.foreground
            }
        }

        FluentIcon {
            visible: root.icon !== 0
            Layout.rightMargin: 8
            glyph: root.icon
            size: 20
            color: root.foreground
        }

        FluentText {
            objectName: "menuItemLabel"
            Layout.fillWidth: true
            text: root.label
            textStyle: FluentTypography.body1
            color: root.foreground
            wrapMode: root.wraps ? Text.Wrap : Text.NoWrap
            elide: root.wraps ? Text.ElideNone : Text.ElideRight
            maximumLineCount: root.wraps ? 100 : 1
        }

        FluentText {
            visible: root.shortcut !== ""
            Layout.leftMargin: 16
            text: root.shortcut
            textStyle: FluentTypography.caption1
            color: FluentTheme.colors.foreground3
        }

        FluentSlot {
            visible: root.trailing !== null
            Layout.leftMargin: 8
            item: root.trailing
        }
    }
}
