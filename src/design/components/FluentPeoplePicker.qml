pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design

// Chooses several people (or other items): the chosen ones as chips with a remove button,
// followed by a text entry; the first three suggestions for the typed text that are not yet
// chosen appear below it. The caller holds the choice: `changeAction(list)` receives the
// whole new choice and the caller gives it back through `selected`.
//
//     FluentPeoplePicker {
//         label: "To"
//         selected: dialog.people
//         labelOf: person => person.name
//         avatarDelegate: FluentPersonAvatar { required property var modelData; person: modelData; size: 20 }
//         suggestionsFor: query => directory.search(query)
//         changeAction: people => dialog.people = people
//     }
ColumnLayout {
    id: root

    property var selected: []
    property var labelOf: item => String(item)
    // Builds an item's avatar; its root declares `required property var modelData`.
    property Component avatarDelegate: null
    // Builds an extra element inside an item's chip, in the same way; null: none.
    property Component trailingDelegate: null
    property var changeAction: null
    // The candidates for the typed text, answered at once from what the caller holds.
    property var suggestionsFor: query => []
    property string label: ""
    property string hint: ""
    property bool required: false
    // Takes the keyboard when made, so a dialog opens ready for a name.
    property bool autofocus: false

    property string query: ""
    readonly property var candidates: root.suggestionsFor.call(null, root.query)
    readonly property var suggestions: root.candidates.filter(item => !FluentLayout.contains(root.selected, item)).slice(0, 3)

    function add(item) {
        if (FluentLayout.contains(root.selected, item))
            return;
        root.changeAction.call(null, root.selected.concat([item]));
        entry.clear();
        root.query = "";
        entry.forceActiveFocus();
    }

    function remove(item) {
        root.changeAction.call(null, root.selected.filter(other => !FluentLayout.same(other, item)));
    }

    spacing: 0
    Component.onCompleted: if (root.autofocus) entry.forceActiveFocus()

    FluentFieldLabel {
        text: root.label
        required: root.required
    }

    Rectangle {
        objectName: "pickerBox"
        Layout.fillWidth: true
        implicitWidth: 320
        implicitHeight: Math.max(32, flow.implicitHeight + 6)
        color: FluentTheme.colors.background1
        border.width: 1
        border.color: FluentTheme.colors.stroke1
        radius: 6

        // A click anywhere in the box, beside the chips, goes to the text field.
        TapHandler {
            onTapped: entry.forceActiveFocus()
        }

        Flow {
            id: flow

            x: 6
            y: 3
            width: parent.width - 12
            spacing: 4

            Repeater {
                model: root.selected

                Rectangle {
                    id: chip

                    required property var modelData

                    objectName: "chip-" + root.labelOf.call(null, chip.modelData)
                    width: chipRow.implicitWidth + 4
                    height: 24
                    radius: 12
                    color: FluentTheme.colors.background5

                    Row {
                        id: chipRow

                        x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0

                        Item {
                            width: 20
                            height: 20

                            Repeater {
                                model: root.avatarDelegate ? [chip.modelData] : []
                                delegate: root.avatarDelegate
                            }
                        }

                        FluentText {
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 6
                            text: root.labelOf.call(null, chip.modelData)
                            textStyle: FluentTypography.caption1
                            color: FluentTheme.colors.foreground1
                        }

                        Row {
                            visible: root.trailingDelegate !== null
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 4

                            Repeater {
                                model: root.trailingDelegate ? [chip.modelData] : []
                                delegate: root.trailingDelegate
                            }
                        }

                        Item {
                            width: 2
                            height: 1
                        }

                        FluentPressable {
                            objectName: "remove"
                            anchors.verticalCenter: parent.verticalCenter
                            padding: 2
                            borderRadius: 10
                            semanticLabel: root.labelOf.call(null, chip.modelData)
                            tapAction: root.changeAction !== null ? () => root.remove(chip.modelData) : null
                            contentItem: FluentIcon {
                                glyph: 0xF367
                                size: 12
                                color: FluentTheme.colors.foreground2
                            }
                        }
                    }
                }
            }

            FluentLineEdit {
                id: entry

                objectName: "pickerEntry"
                // The whole row while it shows the hint, which would otherwise be cut short.
                width: entry.hintShown ? flow.width : Math.max(120, entry.contentWidth + 8)
                height: 24
                hint: root.hint
                // Assistive technologies read the field by the picker's label.
                label: root.label
                // The hint only while nobody is chosen.
                hintShown: entry.text === "" && root.selected.length === 0
                leftPadding: 4
                rightPadding: 4
                topPadding: 3
                bottomPadding: 3
                onTextEdited: root.query = entry.text
                // Enter adds the first suggestion, when there is one.
                onAccepted: if (root.suggestions.length > 0) root.add(root.suggestions[0])
            }
        }
    }

    // Part of the layout: it pushes what follows down.
    FluentMenuSurface {
        objectName: "suggestions"
        visible: root.query !== "" && root.suggestions.length > 0
        Layout.topMargin: 4
        minWidth: 240

        Repeater {
            model: root.query !== "" ? root.suggestions : []

            FluentPressable {
                id: suggestion

                required property var modelData

                objectName: "suggestion-" + root.labelOf.call(null, suggestion.modelData)
                Layout.fillWidth: true
                borderRadius: 6
                leftPadding: 8
                rightPadding: 8
                topPadding: 6
                bottomPadding: 6
                semanticLabel: root.labelOf.call(null, suggestion.modelData)
                tapAction: root.changeAction !== null ? () => root.add(suggestion.modelData) : null

                contentItem: Row {
                    spacing: 8

                    Item {
                        width: 24
                        height: 24

                        Repeater {
                            model: root.avatarDelegate ? [suggestion.modelData] : []
                            delegate: root.avatarDelegate
                        }
                    }

                    FluentText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.labelOf.call(null, suggestion.modelData)
                        textStyle: FluentTypography.body1
                        color: FluentTheme.colors.foreground1
                    }
                }
            }
        }
    }
}
