import QtQuick
import Vesk.L10n

// The application's about dialog (`open()`): its version and what it is.
HelpTextDialogRoute {
    objectName: "aboutDialog"
    title: L10n.french ? "À propos" : "About"
    heading: "Version 1.0.1"
    text: L10n.french ? "QuenorVesk, le client de communication de QuenorDrive."
                      : "QuenorVesk, the QuenorDrive communication client."
}
