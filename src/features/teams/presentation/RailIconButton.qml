import QtQuick
import Vesk.Design

// A small icon button of the teams rail: its tooltip is also its name, and the 20-pixel icon
// sits in `space` on every side.
FluentIconButton {
    id: root

    property real space: 6

    padding: root.space
}
