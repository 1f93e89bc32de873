import QtQuick
import QtQuick.Controls.Basic as Basic
import Vesk.Design

// The kit's progress spinner: Qt's busy indicator in the theme's brand colour, which shows on
// both themes (its own dark grey is lost on the dark background). It turns while it is shown.
Basic.BusyIndicator {
    running: visible
    palette.dark: FluentTheme.colors.brandForeground1
}
