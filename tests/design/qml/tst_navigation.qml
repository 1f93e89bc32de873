import QtQuick
import QtTest
import Vesk.Design

TestCase {
    id: testCase

    name: "Navigation"
    when: windowShown
    visible: true
    width: 600
    height: 500

    property var calls: []

    function record(value) {
        testCase.calls = testCase.calls.concat([value]);
    }

    function init() {
        testCase.calls = [];
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    Component {
        id: searchComponent

        FluentSearchField {
            width: 240
            hint: "Search"
            changeAction: text => testCase.record("edit " + text)
            submitAction: text => testCase.record("submit " + text)
        }
    }

    function test_searchField() {
        const field = createTemporaryObject(searchComponent, testCase);
        compare(field.width, 240);
        const hint = findChild(field, "hint");
        verify(hint.visible);
        mouseClick(field);
        typeText("ok");
        verify(!hint.visible);
        keyClick(Qt.Key_Return);
        compare(testCase.calls, ["edit o", "edit ok", "submit ok"]);
        field.clear();
        compare(findChild(field, "searchInput").text, "");
        verify(hint.visible);
        compare(testCase.calls.length, 3); // clearing is no edit
    }

    Component {
        id: tabsComponent

        FluentHorizontalTabs {
            labels: ["Chat", "Files", "Notes"]
            selectedIndex: 0
            selectAction: index => testCase.record(index)
        }
    }

    function test_tabs() {
        const tabs = createTemporaryObject(tabsComponent, testCase);
        verify(findChild(tabs, "tab-0").selected);
        mouseClick(findChild(tabs, "tab-2"));
        compare(testCase.calls, [2]);
        verify(!findChild(tabs, "addTab").visible);
        tabs.selectedIndex = 7;
        for (let i = 0; i < 3; ++i)
            verify(!findChild(tabs, "tab-" + i).selected);
        tabs.addAction = () => testCase.record("add");
        tabs.addTooltip = "Add a tab";
        verify(findChild(tabs, "addTab").visible);
        mouseClick(findChild(tabs, "addTab"));
        compare(testCase.calls, [2, "add"]);
    }

    Component {
        id: pillsComponent

        Row {
            spacing: 8
            property alias menuOnly: menuOnly
            property alias both: both
            property alias neither: neither

            FluentFilterPill { id: menuOnly; label: "Type"; menuAction: anchor => testCase.record(anchor) }
            FluentFilterPill {
                id: both
                label: "Unread"
                tapAction: () => testCase.record("tap")
                menuAction: anchor => testCase.record(anchor)
            }
            FluentFilterPill { id: neither; label: "Nothing" }
        }
    }

    function test_filterPills() {
        const row = createTemporaryObject(pillsComponent, testCase);
        mouseClick(row.menuOnly, 10, 14);
        compare(testCase.calls, [row.menuOnly]); // anchored to the whole pill
        const chevron = findChild(row.menuOnly, "pillChevron");
        mouseClick(chevron);
        compare(testCase.calls[1], chevron);

        mouseClick(row.both, 10, 14);
        compare(testCase.calls[2], "tap");
        mouseClick(findChild(row.both, "pillChevron"));
        compare(testCase.calls[3], findChild(row.both, "pillChevron"));

        verify(!row.neither.interactive);
        mouseMove(row.neither, 5, 5);
        mouseMove(row.neither, 10, 10);
        verify(!row.neither.hovered);
        mouseClick(row.neither);
        compare(testCase.calls.length, 4);
        compare(row.menuOnly.rightPadding, 4);
        compare(row.neither.rightPadding, 12);
    }

    Component {
        id: sectionComponent

        FluentSectionHeader {
            width: 200
            title: "Pinned"
            expanded: true
            toggleAction: () => testCase.record("toggle")
        }
    }

    function test_sectionHeader() {
        const header = createTemporaryObject(sectionComponent, testCase);
        const chevron = findChild(header, "sectionChevron");
        compare(chevron.glyph, 0xF2A2);
        mouseClick(header);
        compare(testCase.calls, ["toggle"]);
        verify(header.expanded); // the caller keeps the flag
        header.expanded = false;
        compare(chevron.glyph, 0xF2AF);
    }

    Component {
        id: sheetComponent

        Item {
            id: sheetHost

            property alias sheet: sheet
            property var result: "open"

            FluentBottomSheetRoute {
                id: sheet

                onFinished: value => sheetHost.result = value
                sheet: Component {
                    Rectangle {
                        objectName: "sheetBody"
                        implicitHeight: 120
                        color: "lightsteelblue"
                    }
                }
            }
        }
    }

    function test_bottomSheet() {
        const host = createTemporaryObject(sheetComponent, testCase);
        host.sheet.open();
        tryVerify(() => host.sheet.opened);
        const handle = findChild(host.sheet.contentItem.parent, "sheetHandle");
        const body = findChild(host.sheet.contentItem.parent, "sheetBody");
        verify(handle !== null && body !== null);
        // Without a title the handle sits right above the content, 8 pixels apart.
        compare(body.mapToItem(handle, 0, 0).y, handle.height + 8);
        compare(host.sheet.height, 8 + 4 + 8 + 120 + 8);
        mouseClick(testCase, 10, 10); // on the scrim
        tryVerify(() => !host.sheet.visible);
        compare(host.result, undefined);
    }

    Component {
        id: sheetWithButtonsComponent

        Item {
            property alias sheet: sheet
            property alias opener: opener

            anchors.fill: parent

            FluentButton {
                id: opener

                label: "Open"
                pressAction: () => sheet.openFromKeyboard()
            }

            FluentBottomSheetRoute {
                id: sheet

                title: "Actions"
                sheet: Component {
                    Column {
                        FluentButton {
                            objectName: "sheetFirst"
                            label: "First"
                            pressAction: () => testCase.record("first")
                        }
                        FluentButton {
                            objectName: "sheetSecond"
                            label: "Second"
                            pressAction: () => testCase.record("second")
                        }
                    }
                }
            }
        }
    }

    function test_bottomSheetFocusesItsFirstControl_data() {
        return [
            {tag: "opened by a key", keyboard: true},
            {tag: "opened otherwise", keyboard: false},
        ];
    }

    // The sheet's first control has the keyboard as soon as the sheet opens, its focus ring
    // shown only when a key opened it; closed, the sheet gives the keyboard back.
    function test_bottomSheetFocusesItsFirstControl(data) {
        const host = createTemporaryObject(sheetWithButtonsComponent, testCase);
        host.opener.forceActiveFocus(Qt.TabFocusReason);
        if (data.keyboard)
            keyClick(Qt.Key_Return);
        else
            host.sheet.open();
        verify(host.sheet.visible);
        const first = findChild(host.sheet.contentItem.parent, "sheetFirst");
        verify(first !== null && first.activeFocus, "the first control has the keyboard");
        compare(first.visualFocus, data.keyboard);
        tryVerify(() => host.sheet.opened);
        keyClick(Qt.Key_Tab);
        verify(findChild(host.sheet.contentItem.parent, "sheetSecond").activeFocus);
        keyClick(Qt.Key_Space);
        compare(testCase.calls, ["second"]);
        keyClick(Qt.Key_Escape);
        tryVerify(() => !host.sheet.visible);
        verify(host.opener.activeFocus, "the keyboard goes back to what opened the sheet");
    }

    Component {
        id: menuComponent

        Item {
            property alias button: button
            property alias menu: menu
            property alias dialog: dialog

            anchors.fill: parent

            FluentButton {
                id: button

                x: 20
                y: 20
                label: "Open"
                pressAction: () => menu.openFor(button)
            }

            FluentMenu {
                id: menu

                FluentMenuHeader {
                    text: "Header"
                }
                FluentMenuItem {
                    objectName: "first"
                    label: "First"
                    pressAction: () => testCase.record("first")
                }
                FluentMenuItem {
                    objectName: "second"
                    label: "Second"
                    pressAction: () => testCase.record("second")
                }
                FluentMenuItem {
                    objectName: "dialog"
                    label: "Dialog"
                    pressAction: () => dialog.open()
                }
            }

            FluentDialogRoute {
                id: dialog

                dialog: Component {
                    FluentDialog {
                        title: "Dialog"

                        FluentButton {
                            objectName: "inside"
                            label: "Inside"
                            pressAction: () => {}
                        }
                    }
                }
            }
        }
    }

    // Up and Down walk a menu's entries; once the menu (or a dialog) closes, the keyboard is back
    // where it was, unless an entry gave it to something else.
    function test_menuKeysAndWhereTheKeyboardGoesBack() {
        const host = createTemporaryObject(menuComponent, testCase);
        host.button.forceActiveFocus();
        const focused = () => testCase.Window.activeFocusItem;
        keyClick(Qt.Key_Space);
        tryVerify(() => host.menu.opened);
        keyClick(Qt.Key_Down);
        compare(focused().objectName, "first");
        keyClick(Qt.Key_Down);
        compare(focused().objectName, "second");
        keyClick(Qt.Key_Up);
        compare(focused().objectName, "first");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !host.menu.visible);
        verify(host.button.activeFocus, "the keyboard is back on the button");

        keyClick(Qt.Key_Space);
        tryVerify(() => host.menu.opened);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryVerify(() => !host.menu.visible);
        compare(testCase.calls, ["second"]);
        verify(host.button.activeFocus, "back on the button after an entry ran");

        // An entry that opens a dialog leaves the keyboard to it; closing it brings it back.
        keyClick(Qt.Key_Space);
        tryVerify(() => host.menu.opened);
        keyClick(Qt.Key_Up);
        compare(focused().objectName, "dialog");
        keyClick(Qt.Key_Return);
        tryVerify(() => host.dialog.opened);
        tryVerify(() => !host.menu.visible);
        verify(!host.button.activeFocus, "the dialog has the keyboard");
        keyClick(Qt.Key_Escape);
        tryVerify(() => !host.dialog.visible);
        verify(host.button.activeFocus, "back on the button after the dialog");
    }
}
