import QtQuick
import QtTest
import Vesk.Examples

TestCase {
    id: testCase

    name: "ExampleNotesView"
    when: windowShown
    // A TestCase hides itself by default, and hidden items take no clicks.
    visible: true
    width: 320
    height: 240

    Component {
        id: viewComponent

        NotesView {}
    }

    function test_clickLoadsNotesIntoTheList() {
        const view = createTemporaryObject(viewComponent, testCase);
        verify(view !== null);
        mouseClick(view);
        verify(ExampleScope.notes.state.loading);
        tryVerify(() => !ExampleScope.notes.state.loading);
        tryVerify(() => findChild(view, "note-1") !== null);
        compare(findChild(view, "note-1").text, "first");
    }
}
