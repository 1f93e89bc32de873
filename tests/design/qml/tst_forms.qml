import QtQuick
import QtTest
import Vesk.Core
import Vesk.Design
import Vesk.DesignTest

TestCase {
    id: testCase

    name: "Forms"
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

    Component {
        id: checkboxComponent

        Column {
            property alias on: on
            property alias off: off

            FluentCheckbox { id: on; value: true; label: "Muted"; changeAction: value => testCase.record(value) }
            FluentCheckbox { id: off; value: true; label: "Muted" }
        }
    }

    function test_checkbox() {
        const column = createTemporaryObject(checkboxComponent, testCase);
        mouseClick(column.on);
        compare(testCase.calls, [false]);
        verify(!column.off.enabled);
        mouseClick(column.off);
        compare(testCase.calls, [false]);
        compare(findChild(column.off, "checkBox").color, FluentTheme.colors.strokeDisabled);
        compare(findChild(column.on, "checkBox").color, FluentTheme.colors.brandBackground);
    }

    Component {
        id: switchComponent

        FluentSwitch { label: "Notifications"; value: false; changeAction: value => testCase.record(value) }
    }

    function test_switch() {
        const control = createTemporaryObject(switchComponent, testCase);
        const track = findChild(control, "switchTrack");
        const thumb = findChild(control, "switchThumb");
        compare(track.width, 40);
        compare(thumb.x, 3);
        mouseClick(control);
        compare(testCase.calls, [true]);
        control.value = true;
        tryCompare(thumb, "x", 23);
        compare(track.color, FluentTheme.colors.brandBackground);
        // No hover fill, but the row still reacts.
        compare(control.hoverBackground, FluentTheme.colors.subtleBackground);
    }

    Component {
        id: radioComponent

        Column {
            property alias first: first
            property alias second: second

            FluentRadio { id: first; value: "a"; groupValue: "a"; label: "First"; changeAction: value => testCase.record(value) }
            FluentRadio { id: second; value: "b"; groupValue: "a"; label: "Second" }
        }
    }

    function test_radio() {
        const column = createTemporaryObject(radioComponent, testCase);
        verify(column.first.chosen);
        mouseClick(column.first);
        compare(testCase.calls, ["a"]); // also when already chosen
        verify(!column.second.interactive);
        mouseClick(column.second);
        compare(testCase.calls, ["a"]);
    }

    Component {
        id: dropdownComponent

        Column {
            property alias live: live
            property alias dead: dead
            property alias stranger: stranger

            FluentDropdown {
                id: live
                label: "Camera"
                items: ["Front", "Back", "USB"]
                value: "Back"
                changeAction: item => testCase.record(item + (findChild(live, "dropdownMenu").opened ? " (menu open)" : ""))
            }
            FluentDropdown { id: dead; items: ["Front"]; value: "Front" }
            FluentDropdown { id: stranger; items: ["Front", "Back"]; value: "Other"; changeAction: item => {} }
        }
    }

    function test_dropdown() {
        const column = createTemporaryObject(dropdownComponent, testCase);
        const deadMenu = findChild(column.dead, "dropdownMenu");
        mouseClick(findChild(column.dead, "dropdownField"));
        verify(!deadMenu.visible);
        compare(findChild(column.dead, "dropdownText").color, FluentTheme.colors.foregroundDisabled);

        const menu = findChild(column.live, "dropdownMenu");
        mouseClick(findChild(column.live, "dropdownField"));
        tryVerify(() => menu.opened);
        verify(menu.width >= 160);
        const usb = findChild(menu.contentItem, "menuItemLabel") // first label, for the position of entries
        verify(usb !== null);
        const entries = [];
        for (let i = 0; i < 3; ++i)
            entries.push(findChildByLabel(menu.contentItem, ["Front", "Back", "USB"][i]));
        compare(entries.map(entry => entry.checked), [false, true, false]);
        mouseClick(entries[2]);
        tryVerify(() => !menu.visible);
        compare(testCase.calls, ["USB"]); // after the menu had closed

        compare(findChild(column.stranger, "dropdownText").text, "Other");
        const strangerMenu = findChild(column.stranger, "dropdownMenu");
        mouseClick(findChild(column.stranger, "dropdownField"));
        tryVerify(() => strangerMenu.opened);
        const front = findChildByLabel(strangerMenu.contentItem, "Front");
        const back = findChildByLabel(strangerMenu.contentItem, "Back");
        verify(front.checked === false && back.checked === false);
        strangerMenu.close();
        tryVerify(() => !strangerMenu.visible);
    }

    Component {
        id: narrowDropdownComponent

        Column {
            property alias cut: cut
            property alias whole: whole

            FluentDropdown {
                id: cut
                fieldWidth: 150
                items: ["Langue du système", "English"]
                value: "Langue du système"
                changeAction: item => {}
            }
            FluentDropdown { id: whole; fieldWidth: 150; items: ["English"]; value: "English"; changeAction: item => {} }
        }
    }

    // A choice cut short in a narrow field is shown whole on hover and read whole by assistive
    // technologies; one that fits has no tooltip.
    function test_dropdownCutShort() {
        const column = createTemporaryObject(narrowDropdownComponent, testCase);
        const cutField = findChild(column.cut, "dropdownField");
        compare(cutField.width, 150);
        verify(findChild(column.cut, "dropdownText").truncated);
        compare(cutField.semanticLabel, "Langue du système");
        compare(cutField.tooltip, "Langue du système");
        mouseMove(cutField, 4, 4);
        mouseMove(cutField, 6, 6);
        tryVerify(() => findChild(cutField, "tooltipLoader").object !== null);
        compare(findChild(cutField, "tooltipLoader").object.text, "Langue du système");
        const wholeField = findChild(column.whole, "dropdownField");
        verify(!findChild(column.whole, "dropdownText").truncated);
        compare(wholeField.tooltip, "");
    }

    function findChildByLabel(item, label) {
        if (item.label === label && item.pressAction !== undefined)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChildByLabel(item.children[i], label);
            if (found)
                return found;
        }
        return null;
    }

    Component {
        id: textInputComponent

        Column {
            width: 300
            property alias plain: plain
            property alias labelled: labelled

            FluentTextInput {
                id: plain
                width: 300
                hint: "Write"
                changeAction: text => testCase.record("edit " + text)
                submitAction: text => testCase.record("submit " + text)
            }
            FluentTextInput { id: labelled; width: 300; label: "Subject"; required: true }
        }
    }

    Component {
        id: multiLineComponent

        Column {
            width: 300
            property alias message: message
            property alias next: next

            FluentTextInput {
                id: message
                width: 300
                label: "Message"
                minLines: 2
                maxLines: 3
            }
            FluentButton { id: next; label: "Done"; pressAction: () => {} }
        }
    }

    // Tab and Shift+Tab leave a multi-line field as they leave a one-line one: no tab is typed.
    function test_multiLineFieldIsOneStopOfTheWalk() {
        const column = createTemporaryObject(multiLineComponent, testCase);
        column.message.focusEditor();
        tryVerify(() => column.message.editing);
        keyClick(Qt.Key_O);
        keyClick(Qt.Key_Tab);
        verify(column.next.activeFocus, "Tab goes on to the button");
        compare(column.message.text, "o");
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
        verify(column.message.editing, "Shift+Tab comes back");
        compare(column.message.text, "o");
    }

    // A click in the empty foot of a multi-line field's box goes into its text.
    function test_multiLineFieldTakesAClickAnywhereInItsBox() {
        const column = createTemporaryObject(multiLineComponent, testCase);
        column.message.focusEditor();
        column.next.forceActiveFocus();
        verify(!column.message.editing);
        mouseClick(column.message, column.message.width / 2, column.message.height - 6);
        tryVerify(() => column.message.editing);
    }

    function test_textInput() {
        const column = createTemporaryObject(textInputComponent, testCase);
        mouseClick(column.plain);
        tryVerify(() => column.plain.editing);
        keyClick(Qt.Key_H);
        keyClick(Qt.Key_I);
        keyClick(Qt.Key_Return);
        compare(testCase.calls, ["edit h", "edit hi", "submit hi"]);
        compare(column.plain.text, "hi");
        compare(column.plain.children[0].visible, false); // no label row
        verify(column.labelled.children[0].visible);
        verify(column.labelled.children[0].required);
    }

    Component {
        id: pickerComponent

        FluentPeoplePicker {
            id: picker

            property var everyone: [
                DesignTestKit.person("1", "Ada Lovelace"), DesignTestKit.person("2", "Adam Smith"),
                DesignTestKit.person("3", "Adele Adkins"), DesignTestKit.person("4", "Adrian Mole"),
                DesignTestKit.person("5", "Bo Marsh")
            ]

            width: 400
            label: "To"
            hint: "Add people"
            labelOf: person => person.name
            avatarDelegate: FluentPersonAvatar {
                required property var modelData
                person: modelData
                size: 20
            }
            suggestionsFor: query => query === "" ? [] : picker.everyone.filter(person => person.name.toLowerCase().startsWith(query.toLowerCase()))
            changeAction: people => {
                testCase.record(people.map(person => person.name).join(","));
                picker.selected = people;
            }
        }
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function test_peoplePicker() {
        const picker = createTemporaryObject(pickerComponent, testCase);
        const entry = findChild(picker, "pickerEntry");
        const panel = findChild(picker, "suggestions");
        mouseClick(entry);
        typeText("ad");
        compare(picker.query, "ad");
        compare(picker.suggestions.map(person => person.name), ["Ada Lovelace", "Adam Smith", "Adele Adkins"]);
        verify(panel.visible);

        keyClick(Qt.Key_Return); // adds the first suggestion
        compare(testCase.calls, ["Ada Lovelace"]);
        compare(entry.text, "");
        compare(picker.query, "");
        verify(!panel.visible);
        verify(entry.activeFocus);

        typeText("ad"); // the chosen person is no longer suggested
        compare(picker.suggestions.map(person => person.name), ["Adam Smith", "Adele Adkins", "Adrian Mole"]);
        waitForRendering(panel);
        const adele = findChild(panel, "suggestion-Adele Adkins");
        compare(adele.modelData.name, "Adele Adkins");
        mouseClick(adele);
        compare(testCase.calls, ["Ada Lovelace", "Ada Lovelace,Adele Adkins"]);

        typeText("zz"); // nothing matches: no panel, Enter adds nothing
        verify(!panel.visible);
        keyClick(Qt.Key_Return);
        compare(testCase.calls.length, 2);

        // Removing a chip keeps what is typed.
        for (let i = 0; i < 2; ++i)
            keyClick(Qt.Key_Backspace);
        typeText("adr");
        verify(panel.visible);
        mouseClick(findChild(findChild(picker, "chip-Ada Lovelace"), "remove"));
        compare(testCase.calls[2], "Adele Adkins");
        compare(entry.text, "adr");
        verify(panel.visible);

        // Adding someone already chosen changes nothing.
        picker.add(picker.selected[0]);
        compare(testCase.calls.length, 3);
        compare(entry.text, "adr");
    }

    // The hint shows whole while nobody is chosen, and a click anywhere in the box, beside the
    // chips, gives the field the keyboard.
    function test_peoplePickerBox() {
        const picker = createTemporaryObject(pickerComponent, testCase, {hint: "Add people by name, email or group"});
        const entry = findChild(picker, "pickerEntry");
        const hint = findChild(entry, "hint");
        verify(hint.visible);
        verify(entry.width >= hint.x + hint.implicitWidth);
        picker.selected = [picker.everyone[0]];
        verify(!hint.visible);
        const box = findChild(picker, "pickerBox");
        verify(!entry.activeFocus);
        mouseClick(box, box.width - 10, box.height / 2);
        verify(entry.activeFocus);
    }

    function test_peoplePickerShowsAtMostThree() {
        const picker = createTemporaryObject(pickerComponent, testCase);
        picker.everyone = picker.everyone.concat([DesignTestKit.person("6", "Ade One"), DesignTestKit.person("7", "Ade Two")]);
        mouseClick(findChild(picker, "pickerEntry"));
        typeText("a");
        compare(picker.suggestions.length, 3);
        compare(picker.suggestions[0].name, "Ada Lovelace");
    }
}
