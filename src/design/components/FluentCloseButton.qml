import QtQuick
import Vesk.Design
import Vesk.L10n

// The close button of dialogs and task modules: it closes the popup it sits in, with no result.
FluentIconButton {
    id: root

    // Its tooltip; empty: the platform's "Close".
    property string closeLabel: ""

    icon: 0xF369
    appearance: FluentButtonAppearance.Subtle
    size: 20
    tooltip: root.closeLabel !== "" ? root.closeLabel : L10n.french ? "Fermer" : "Close"
    pressAction: () => FluentRoute.close(undefined)
}
