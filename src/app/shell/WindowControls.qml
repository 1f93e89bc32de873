pragma ComponentBehavior: Bound
import QtQuick
import Vesk.App
import Vesk.Design
import Vesk.L10n

// Minimise, maximise-or-restore and close buttons for the right end of a title bar drawn by
// the client: the kit's pressables, with its tooltip. They do nothing until the window is ready.
Row {
    id: root

    // Colour of the three glyphs.
    property color glyphColor: FluentTheme.colors.foreground1
    // Fills of the minimise and maximise buttons; a bar with its own hover fill sets both.
    property color hoverFill: FluentTheme.colors.subtleBackgroundHover
    property color pressedFill: FluentTheme.colors.subtleBackgroundPressed
    // The active language.
    property bool french: L10n.french
    // Height of the buttons (the bars that hold them are that high).
    property real buttonHeight: 48

    spacing: 0

    WindowCommands {
        id: commands
        window: root.Window.window
    }

    component WindowButton: FluentPressable {
        id: button

        // A code point of the icon font's regular face.
        property int glyph
        property string text
        property var command: null
        property color glyphFill: root.glyphColor

        implicitWidth: 48
        implicitHeight: root.buttonHeight
        padding: 0
        borderRadius: 0
        restBackground: "transparent"
        hoverBackground: root.hoverFill
        pressedBackground: root.pressedFill
        tooltip: button.text
        semanticLabel: button.text
        // Before the window is ready the buttons look alive but do nothing.
        tapAction: () => { if (commands.ready) button.command.call(null); }
        contentItem: FluentIcon {
            glyph: button.glyph
            size: 10
            color: button.glyphFill
        }
    }

    WindowButton {
        objectName: "minimizeButton"
        glyph: 0xEBCF
        text: root.french ? "Réduire" : "Minimize"
        command: () => commands.minimize()
    }

    WindowButton {
        objectName: "maximizeButton"
        glyph: commands.maximized ? 0xEB95 : 0xF533
        text: commands.maximized ? (root.french ? "Restaurer" : "Restore") : (root.french ? "Agrandir" : "Maximize")
        command: () => commands.maximized ? commands.restore() : commands.maximize()
    }

    WindowButton {
        id: closeButton

        objectName: "closeButton"
        glyph: 0xF368
        text: root.french ? "Fermer" : "Close"
        command: () => commands.close()
        hoverBackground: "#FFC42B1C"
        pressedBackground: "#FFB2271A"
        glyphFill: closeButton.pressed || closeButton.hovered ? "#FFFFFFFF" : root.glyphColor
    }
}
