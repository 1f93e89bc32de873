import QtQuick
import Vesk.Design

// A message's formatted text. Plain for now; the formatted view replaces this file and keeps
// its properties.
FluentText {
    // The message text, untrimmed.
    property string messageText: ""
    // Text to highlight (a conversation search), or empty.
    property string searchTerm: ""
    // Lines shown before an ellipsis; 0 for no limit.
    property int maxLines: 0

    text: messageText
    textStyle: FluentTypography.body1
    color: FluentTheme.colors.foreground1
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    maximumLineCount: maxLines > 0 ? maxLines : 100000
    elide: maxLines > 0 ? Text.ElideRight : Text.ElideNone
}
