import QtQuick
import QtQuick.Templates as T
import Vesk.Design

// The one interactive surface of the kit: a box whose fill follows hover, press and selection,
// with a focus ring in keyboard navigation, an optional tooltip, and a button role for
// accessibility. Its content is `contentItem`, which may read `hovered` and `pressed`.
//
// Assistive technologies read its face (see FluentAccessibility): while interactive it is
// `accessibleRole` (a button unless a control says otherwise) with `semanticLabel` as its name,
// its selected, checked, expanded and enabled states and a press action; otherwise it is only its label,
// as text, or nothing when it has none. Qt 6.4 does not tell them of a role that changes, so a
// new face is made when the pressable turns interactive or stops being so.
//
// Like every control of the kit it holds no value and takes its activations as functions:
// a pressable is interactive only while it is enabled and has at least one of them.
//
//     FluentPressable { tapAction: () => cubit.open(id); contentItem: FluentText { text: name } }
T.Control {
    id: root

    // Click, Enter or Space; long press; secondary click. Null: none.
    property var tapAction: null
    property var longPressAction: null
    property var secondaryTapAction: null
    // Whether a press, or a secondary click, does anything.
    readonly property bool acceptsPress: root.tapAction !== null || root.longPressAction !== null
    readonly property bool acceptsSecondary: root.secondaryTapAction !== null

    property bool selected: false
    property real borderRadius: 0
    property color restBackground: FluentTheme.colors.subtleBackground
    property color hoverBackground: FluentTheme.colors.subtleBackgroundHover
    property color pressedBackground: FluentTheme.colors.subtleBackgroundPressed
    property color selectedBackground: FluentTheme.colors.subtleBackgroundSelected
    property real borderWidth: 0
    property color borderColor: "transparent"
    property real selectedBorderWidth: root.borderWidth
    property color selectedBorderColor: root.borderColor
    // Square corners on one side (the halves of a split button).
    property bool squareLeft: false
    property bool squareRight: false
    property string tooltip: ""
    property string semanticLabel: ""
    // What assistive technologies are told the pressable is while interactive, with the
    // checked state of check boxes, switches, radios and checkable menu items.
    property int accessibleRole: Accessible.Button
    property bool accessibleSelected: root.selected
    property bool accessibleCheckable: false
    property bool accessibleChecked: false
    // Where the keyboard is, for assistive technologies: the row under a list's keyboard cursor
    // has it while the list holds the focus.
    property bool accessibleFocused: root.activeFocus
    property bool accessibleFocusable: root.focusPolicy !== Qt.NoFocus
    // Opens something (a menu, a section): whether that is open now.
    property bool accessibleExpandable: false
    property bool accessibleExpanded: false

    readonly property bool interactive: root.enabled && (root.acceptsPress || root.acceptsSecondary)
    readonly property bool pressed: pointer.pressed
    // A press puts the tooltip away until the pointer leaves: the menu or dialog the press opens
    // would otherwise open over it.
    property bool tooltipDismissed: false
    onPressedChanged: if (root.pressed) root.tooltipDismissed = true
    onHoveredChanged: if (!root.hovered) root.tooltipDismissed = false
    // Selected and hovered: half the hover fill over the selected one, so a pressable without a
    // hover fill (a transparent one) keeps its selected look.
    readonly property color fill: root.selected
        ? (root.pressed ? root.pressedBackground
                        : root.hovered && root.interactive
                          ? Qt.tint(root.selectedBackground, Qt.alpha(root.hoverBackground, root.hoverBackground.a / 2))
                          : root.selectedBackground)
        : (root.pressed && root.interactive ? root.pressedBackground
                                            : root.hovered && root.interactive ? root.hoverBackground
                                                                                : root.restBackground)

    function activate() {
        if (root.interactive && root.tapAction !== null)
            root.tapAction.call(null);
    }

    implicitWidth: Math.max(root.implicitBackgroundWidth, root.implicitContentWidth + root.leftPadding + root.rightPadding)
    implicitHeight: Math.max(root.implicitBackgroundHeight, root.implicitContentHeight + root.topPadding + root.bottomPadding)
    hoverEnabled: root.interactive
    focusPolicy: root.interactive ? Qt.StrongFocus : Qt.NoFocus
    activeFocusOnTab: root.interactive

    Accessible.ignored: true
    // Read only by code that asks the control itself; assistive technologies read the face.
    Accessible.name: root.semanticLabel
    onAccessibleFocusedChanged: if (root.accessibleFocused) FluentAccessibility.announceFocus(face.item)

    Keys.onReturnPressed: root.activate()
    Keys.onEnterPressed: root.activate()
    Keys.onSpacePressed: root.activate()

    // A side marked square reaches past the control by the corner's radius and is cut off there.
    clip: root.squareLeft || root.squareRight
    leftInset: root.squareLeft ? -root.borderRadius : 0
    rightInset: root.squareRight ? -root.borderRadius : 0

    background: FluentBox {
        fill: root.fill
        radius: root.borderRadius
        borderWidth: root.selected ? root.selectedBorderWidth : root.borderWidth
        borderColor: root.selected ? root.selectedBorderColor : root.borderColor
    }

    // Under the content, so controls nested in it take their own clicks.
    MouseArea {
        id: pointer

        z: -1
        anchors.fill: parent
        enabled: root.interactive
        cursorShape: Qt.PointingHandCursor
        // Added rather than or-ed, and from booleans: the QML compiler of this Qt compiles neither
        // `|` nor a comparison of a `var`, and an uncompiled binding naming a `Qt` enumeration
        // first makes the engine index every enumeration of the namespace (about 2 ms at start).
        acceptedButtons: (root.acceptsPress ? Qt.LeftButton : Qt.NoButton)
            + (root.acceptsSecondary ? Qt.RightButton : Qt.NoButton)
        onClicked: mouse => mouse.button === Qt.RightButton ? root.secondaryTapAction.call(null) : root.activate()
        // Without a long-press action a long click is still a click.
        onPressAndHold: mouse => root.longPressAction !== null ? root.longPressAction.call(null) : mouse.accepted = false
    }

    Rectangle {
        z: 1
        anchors.fill: parent
        visible: root.visualFocus && root.interactive
        radius: root.borderRadius
        color: "transparent"
        border.width: 2
        border.color: FluentTheme.colors.strokeAccessible
    }

    // The face and the tooltip come from files of their own, named by address: a window shows
    // hundreds of pressables, and none of them holds a component for what it may never show.
    FluentLoader {
        id: face

        objectName: "accessibleFace"
        anchors.fill: parent
        fill: true
        active: FluentAccessibility.active
        source: root.interactive ? "FluentPressableFace.qml" : "FluentPressableLabel.qml"
        initialProperties: ({control: root})
    }

    FluentLoader {
        objectName: "tooltipLoader"
        active: root.tooltip !== "" && root.hovered && !root.tooltipDismissed
        source: "FluentPressableToolTip.qml"
        initialProperties: ({control: root})
    }
}
