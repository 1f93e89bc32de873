import QtQuick
import Vesk.Design
import Vesk.L10n

// Says that the realtime link is lost for good. The shell binds `lost` to the realtime
// stream's outage flag; the banner is empty while it is false.
ConnectionBanner {
    property bool lost: false

    objectName: "realtime-banner"
    shown: lost
    color: FluentTheme.colors.warningBackground
    glyph: 0xF609
    glyphColor: FluentTheme.colors.warningForeground
    message: L10n.french
        ? "Connexion temps réel perdue : les nouveaux messages n'arrivent plus. Reconnectez-vous pour reprendre."
        : "Real-time connection lost: new messages are no longer arriving. Sign in again to resume."
    messageColor: FluentTheme.colors.warningForeground
    horizontalPadding: 20
    glyphGap: 10
}
