import QtQuick
import Vesk.Design

// The mark of unread content.
Rectangle {
    width: 8
    height: 8
    radius: 4
    color: FluentTheme.colors.unreadAccent
}
