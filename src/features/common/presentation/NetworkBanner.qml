import QtQuick
import Vesk.Design
import Vesk.L10n

// Says that the server does not answer. The shell binds `unreachable` to the REST client's
// reachability flag; the banner is empty while it is false.
ConnectionBanner {
    property bool unreachable: false

    objectName: "network-banner"
    shown: unreachable
    glyph: 0xEE59
    glyphColor: FluentTheme.colors.dangerForeground
    message: L10n.french
        ? "Le serveur est injoignable. Vérifiez votre connexion : les données affichées peuvent ne plus être à jour."
        : "The server is unreachable. Check your connection: displayed data may be out of date."
    messageColor: FluentTheme.colors.foreground1
    horizontalPadding: 16
    glyphGap: 8
}
