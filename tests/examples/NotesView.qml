import QtQuick
import Vesk.Examples

// A screen binds to state and forwards user actions; it decides nothing itself.
Item {
    id: view

    readonly property NotesCubit cubit: ExampleScope.notes

    width: 320
    height: 240

    Text {
        objectName: "status"
        text: view.cubit.state.loading ? "Loading" : view.cubit.state.failureMessage
    }

    ListView {
        objectName: "list"
        anchors.fill: parent
        anchors.topMargin: 24
        model: view.cubit.notes
        delegate: Text {
            required property string noteId
            required property string noteText
            required property bool pinned
            objectName: "note-" + noteId
            text: (pinned ? "* " : "") + noteText
        }
    }

    MouseArea {
        objectName: "reload"
        anchors.fill: parent
        onClicked: view.cubit.load()
    }
}
