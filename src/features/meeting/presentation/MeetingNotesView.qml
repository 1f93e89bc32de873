import QtQuick
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The member's notes of this meeting, kept on this computer: the field starts from the notes the
// meeting holds when it opens and hands every change back to the holder, which saves them.
Flickable {
    id: root

    required property MeetingCubit cubit
    // Read once; the field is the text's holder from then on.
    property string notes: ""

    function edited(text: string) {
        root.notes = text;
        root.cubit.setNotes(text);
    }

    objectName: "meeting-notes"
    contentHeight: field.implicitHeight + 24
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Component.onCompleted: root.notes = root.cubit.state.notes

    FluentTextInput {
        id: field

        objectName: "meeting-notes-field"
        x: 12
        y: 12
        width: root.width - 24
        hint: L10n.french ? "Prenez des notes pour cette réunion" : "Take notes for this meeting"
        minLines: 10
        maxLines: 40
        text: root.notes
        changeAction: text => root.edited(text)
    }
}
