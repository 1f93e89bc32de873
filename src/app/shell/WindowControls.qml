import QtQuick
import QtQuick.Controls
import Vesk.App

// Minimise, maximise-or-restore and close buttons for the right end of a title bar drawn by
// the client. They do nothing until the window is ready.
Row {
    id: root

    // Colour of the three glyphs.
    property color glyphColor: "#FF242424"
    // Fills of the minimise and maximise buttons; a bar with its own hover fill sets both.
    property color hoverFill: "#FFF5F5F5"
    property color pressedFill: "#FFE0E0E0"
    // The active language; the shell binds it to its localisation.
    property bool french: false

    spacing: 0

    WindowCommands {
        id: commands
        window: root.Window.window
    }

    component WindowButton: AbstractButton {
        id: button

        property string glyph
        property color fill: "transparent"
        property color glyphFill

        implicitWidth: 48
        implicitHeight: 48
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.delay: 400
        ToolTip.text: text
        Accessible.name: text

        background: Rectangle {
            color: button.fill
        }
        contentItem: Text {
            text: button.glyph
            font.family: "FluentSystemIcons-Regular"
            font.pixelSize: 10
            color: button.glyphFill
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    WindowButton {
        objectName: "minimizeButton"
        glyph: "\uEBCF"
        text: root.french ? "Réduire" : "Minimize"
        fill: pressed ? root.pressedFill : hovered ? root.hoverFill : "transparent"
        glyphFill: root.glyphColor
        onClicked: commands.minimize()
    }

    WindowButton {
        objectName: "maximizeButton"
        glyph: commands.maximized ? "\uEB95" : "\uF533"
        text: commands.maximized ? (root.french ? "Restaurer" : "Restore") : (root.french ? "Agrandir" : "Maximize")
        fill: pressed ? root.pressedFill : hovered ? root.hoverFill : "transparent"
        glyphFill: root.glyphColor
        onClicked: commands.maximized ? commands.restore() : commands.maximize()
    }

    WindowButton {
        objectName: "closeButton"
        glyph: "\uF368"
        text: root.french ? "Fermer" : "Close"
        fill: pressed ? "#FFB2271A" : hovered ? "#FFC42B1C" : "transparent"
        glyphFill: pressed || hovered ? "#FFFFFFFF" : root.glyphColor
        onClicked: commands.close()
    }
}
