import QtQuick
import Vesk.Design

// A FluentMenu made the first time it opens, then kept: a screen declares its menus and pickers
// but pays for those it never opens with nothing but this host.
//
//     FluentMenuHost {
//         id: sortMenu
//         component: FluentMenu { FluentMenuItem { label: "Newest first"; pressAction: () => cubit.sort() } }
//     }
//     FluentIconButton { id: sort; pressAction: () => sortMenu.openFor(sort) }
FluentLoader {
    id: root

    // The menu, once made.
    readonly property FluentMenu menu: root.object as FluentMenu

    // Opens the menu for the element `anchor`, making it first if needed.
    function openFor(anchor: Item) {
        root.active = true;
        root.menu.openFor(anchor);
    }

    active: false
}
