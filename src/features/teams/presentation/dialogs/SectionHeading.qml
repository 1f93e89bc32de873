import QtQuick
import QtQuick.Layouts
import Vesk.Design

// A section title of the teams dialogs: strong body text with room above and below.
FluentText {
    Layout.fillWidth: true
    Layout.topMargin: 20
    Layout.bottomMargin: 8
    textStyle: FluentTypography.body1Strong
    color: FluentTheme.colors.foreground1
    wrapMode: Text.Wrap
}
