import QtQuick
import QtTest
import Vesk.Design

TestCase {
    id: testCase

    name: "Pressable"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: pressableComponent

        FluentPressable {
            property var calls: []

            x: 20
            y: 20
            width: 120
            height: 32
            contentItem: Item {}
        }
    }

    function make(properties) {
        const item = createTemporaryObject(pressableComponent, testCase, properties);
        verify(item !== null);
        return item;
    }

    function test_keyboardActivatesTheTapOnly() {
        const item = make({});
        item.tapAction = () => item.calls = item.calls.concat(["tap"]);
        item.longPressAction = () => item.calls = item.calls.concat(["long"]);
        item.forceActiveFocus();
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Enter);
        compare(item.calls, ["tap", "tap", "tap"]);
    }

    function test_longPressOnlyIgnoresEnter() {
        const item = make({});
        item.longPressAction = () => item.calls = item.calls.concat(["long"]);
        verify(item.interactive);
        item.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(item.calls, []);
        mousePress(item);
        tryCompare(item, "calls", ["long"]);
        mouseRelease(item);
    }

    function test_longClickWithoutLongPressActionStillTaps() {
        const item = make({});
        item.tapAction = () => item.calls = item.calls.concat(["tap"]);
        mousePress(item);
        wait(250);
        mouseRelease(item);
        compare(item.calls, ["tap"]);
    }

    function test_secondaryClick() {
        const item = make({});
        item.secondaryTapAction = () => item.calls = item.calls.concat(["secondary"]);
        mouseClick(item, 10, 10, Qt.RightButton);
        mouseClick(item, 10, 10, Qt.LeftButton);
        compare(item.calls, ["secondary"]);
    }

    function test_withoutActionsNothingReacts() {
        const item = make({});
        verify(!item.interactive);
        verify(!item.activeFocusOnTab);
        mouseMove(item, 5, 5);
        verify(!item.hovered);
        mouseClick(item);
    }

    function test_disabledWithActionIsNotInteractive() {
        const item = make({ enabled: false });
        item.tapAction = () => item.calls = item.calls.concat(["tap"]);
        verify(!item.interactive);
        mouseClick(item);
        compare(item.calls, []);
    }

    function test_selectedHoverFill_data() {
        return [
            {tag: "no hover fill", selected: "transparent", hover: "transparent", expected: [0, 0, 0, 0]},
            {tag: "opaque hover", selected: "#ff0000", hover: "#0000ff", expected: [0.5, 0, 0.5, 1]},
            {tag: "translucent hover", selected: "#ff0000", hover: "#800000ff", expected: [0.75, 0, 0.25, 1]}
        ];
    }

    // Hovered while selected, half the hover fill goes over the selected one: none at all when
    // the pressable has no hover fill.
    function test_selectedHoverFill(data) {
        const item = make({selected: true, restBackground: "transparent", selectedBackground: data.selected,
                           hoverBackground: data.hover});
        item.tapAction = () => {};
        mouseMove(item, 10, 10);
        tryVerify(() => item.hovered);
        const fill = [item.fill.r, item.fill.g, item.fill.b, item.fill.a];
        verify(fill.every((value, i) => Math.abs(value - data.expected[i]) < 0.01), fill + " is not " + data.expected);
        mouseMove(testCase, 390, 290);
        tryVerify(() => !item.hovered);
    }

    // The box takes its first fill as it is made, fades to a new one while shown (ending on it),
    // and takes one at once while hidden; the border follows the same way.
    function test_boxFollowsItsFillAndBorder() {
        const item = make({restBackground: "#ff0000", hoverBackground: "#00ff00", borderWidth: 1,
                           borderColor: "#0000ff"});
        item.tapAction = () => {};
        const box = item.background;
        verify(Qt.colorEqual(box.color, "#ff0000"), String(box.color));
        verify(Qt.colorEqual(box.border.color, "#0000ff"), String(box.border.color));
        mouseMove(item, 10, 10);
        tryVerify(() => Qt.colorEqual(box.color, "#00ff00"), 1000, String(box.color));
        item.borderColor = "#ffff00";
        tryVerify(() => Qt.colorEqual(box.border.color, "#ffff00"), 1000, String(box.border.color));
        mouseMove(testCase, 390, 290);
        item.visible = false;
        item.restBackground = "#00ffff";
        verify(Qt.colorEqual(box.color, "#00ffff"), String(box.color));
        item.borderColor = "#ff00ff";
        verify(Qt.colorEqual(box.border.color, "#ff00ff"), String(box.border.color));
    }

    Component {
        id: chipComponent

        Row {
            x: 20
            y: 120
            spacing: 8

            property alias add: add
            property alias quiet: quiet

            AddReactionChip {
                id: add

                tooltip: "Add reaction"
                pressAction: () => {}
            }

            FluentIconButton {
                id: quiet

                icon: 0xF369
                tooltip: ""
                pressAction: () => {}
            }
        }
    }

    function tooltipOf(control) {
        const loader = findChild(control, "tooltipLoader");
        return loader.object;
    }

    function test_tooltipAfterTheRest() {
        const row = createTemporaryObject(chipComponent, testCase);
        mouseMove(row.add, 4, 4);
        mouseMove(row.add, 6, 6);
        tryVerify(() => tooltipOf(row.add) !== null);
        const tip = tooltipOf(row.add);
        compare(tip.text, "Add reaction");
        compare(tip.delay, 400);
        tryVerify(() => tip.opened, 2000);
        mouseMove(row.quiet, 4, 4);
        mouseMove(row.quiet, 6, 6);
        verify(tooltipOf(row.quiet) === null);
    }

    // A press puts the tooltip away, and it stays away while the pointer rests there; it comes
    // back once the pointer has left and returned.
    function test_pressPutsTheTooltipAway() {
        const row = createTemporaryObject(chipComponent, testCase);
        mouseMove(row.add, 4, 4);
        mouseMove(row.add, 6, 6);
        tryVerify(() => tooltipOf(row.add) !== null && tooltipOf(row.add).opened, 2000);
        mousePress(row.add, 6, 6);
        verify(tooltipOf(row.add) === null);
        mouseRelease(row.add, 6, 6);
        mouseMove(row.add, 7, 7);
        verify(!findChild(row.add, "tooltipLoader").active);
        mouseMove(row.quiet, 4, 4);
        mouseMove(row.add, 4, 4);
        tryVerify(() => tooltipOf(row.add) !== null && tooltipOf(row.add).opened, 2000);
    }
}
