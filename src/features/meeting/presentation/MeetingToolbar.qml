pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The bar under the title: the meeting's status, the centre row of buttons and Leave. Its width
// decides whether the buttons carry labels and how wide they are. It performs nothing itself:
// the holder and the scene do. Entries of panels and dialogs not built yet stay in place,
// disabled.
Rectangle {
    id: root

    required property MeetingCubit cubit
    required property InMeetingScene scene
    property bool compact: false
    // The scene's full-screen switch (it also asks the window).
    property var toggleFullScreenAction: null
    readonly property meetingState meeting: root.cubit.state
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property meetingToolbarFit fit: MeetingSceneRules.toolbarFit(root.meeting, root.width)
    readonly property meetingMediaButtons media: MeetingSceneRules.mediaButtons(L10n.current, root.meeting)
    readonly property meetingMoreMenu more: MeetingSceneRules.moreMenu(L10n.current, root.meeting, root.scene.fullScreen)
    readonly property bool centred: !root.compact && root.fit.labelsFit
    // With labels, the status and Leave each get half of what the centre row leaves, whatever
    // they hold (the clock's text, a mark), so the row never moves.
    readonly property real sideShare: Math.max(0, (bar.width - centre.implicitWidth) / 2)
    readonly property bool french: L10n.french
    readonly property bool picksSource: root.meeting.live && MeetingScreens.desktopListsSources()

    objectName: "meeting-toolbar"
    implicitHeight: 56
    color: root.scenePalette.bar

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root.scenePalette.stroke
    }

    RowLayout {
        id: bar

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0

        Item {
            Layout.fillHeight: true
            Layout.preferredWidth: root.centred ? root.sideShare : status.implicitWidth
            Layout.minimumWidth: root.centred ? root.sideShare : status.implicitWidth

            Row {
                id: status

                objectName: "meeting-toolbar-status"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                FluentIcon {
                    id: lockMark

                    objectName: "meeting-status-locked"
                    visible: root.meeting.locked
                    glyph: 0xE79D
                    filled: true
                    size: 20
                    color: root.scenePalette.icon
                    Accessible.ignored: false
                    Accessible.role: Accessible.Graphic
                    Accessible.name: root.french ? "Réunion verrouillée" : "Meeting locked"

                    HoverHandler {
                        id: lockHover
                    }

                    // Made while the pointer rests on the mark, as the kit's pressables do.
                    FluentLoader {
                        active: lockHover.hovered
                        component: FluentToolTip {
                            parent: lockMark
                            visible: true
                            text: root.french ? "Réunion verrouillée" : "Meeting locked"
                        }
                    }
                }

                Rectangle {
                    id: recordingMark

                    objectName: "meeting-status-recording"
                    visible: root.meeting.recording
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: "#C4314B"
                    Accessible.role: Accessible.Graphic
                    Accessible.name: root.french ? "Enregistrement" : "Recording"

                    HoverHandler {
                        id: recordingHover
                    }

                    FluentLoader {
                        active: recordingHover.hovered
                        component: FluentToolTip {
                            parent: recordingMark
                            visible: true
                            text: root.french ? "Enregistrement" : "Recording"
                        }
                    }
                }

                FluentText {
                    objectName: "meeting-status-elapsed"
                    text: root.meeting.elapsedLabel
                    textStyle: FluentTypography.body1
                    color: root.scenePalette.textPrimary
                }
            }
        }

        Flickable {
            id: centreArea

            readonly property Item focused: root.Window.activeFocusItem

            objectName: "meeting-toolbar-centre"
            Layout.fillHeight: true
            Layout.fillWidth: !root.centred
            Layout.preferredWidth: root.centred ? centre.implicitWidth : 0
            contentWidth: centre.implicitWidth + (root.centred ? 0 : 16)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            // The keyboard's focus brings its button into view when the row scrolls.
            onFocusedChanged: centreArea.contentX = FluentLayout.contentXShowing(centreArea, centre, centreArea.focused)

            Row {
                id: centre

                x: root.centred ? 0 : 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-chat"
                    visible: MeetingSceneRules.chatShown(root.meeting)
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xF286
                    label: root.french ? "Conversation" : "Chat"
                    tooltip: root.french ? "Conversation de réunion" : "Meeting chat"
                    active: MeetingSceneRules.panelOf(root.meeting) === 1
                    pressAction: () => root.scene.togglePanel(1, root.compact)
                    badge: root.meeting.hasUnreadChat
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-people"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xF5A8
                    label: root.french ? "Personnes" : "People"
                    tooltip: "Participants"
                    count: root.meeting.participantCount
                    active: MeetingSceneRules.panelOf(root.meeting) === 2
                    pressAction: () => root.scene.togglePanel(2, root.compact)
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-hand"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: root.meeting.handRaised ? 0xE6EC : 0xE6DF
                    filledGlyph: root.meeting.handRaised
                    label: root.french ? "Lever la main" : "Raise hand"
                    tooltip: root.meeting.handRaised ? (root.french ? "Baisser la main" : "Lower hand")
                                                     : (root.french ? "Lever la main" : "Raise hand")
                    active: root.meeting.handRaised
                    pressAction: () => actions.toggleHand()
                }

                MeetingToolbarButton {
                    id: reactButton

                    objectName: "meeting-toolbar-react"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xF3E0
                    label: root.french ? "Réagir" : "React"
                    tooltip: reactButton.label
                    pressAction: () => reactionsMenu.openFor(reactButton)
                }

                MeetingToolbarButton {
                    id: viewButton

                    objectName: "meeting-toolbar-view"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xF462
                    label: root.french ? "Affichage" : "View"
                    tooltip: viewButton.label
                    pressAction: () => viewMenu.openFor(viewButton)
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-apps"
                    visible: !root.meeting.live
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xF133
                    label: root.french ? "Applications" : "Apps"
                    tooltip: root.french ? "Applications" : "Apps"
                    active: MeetingSceneRules.panelOf(root.meeting) === 3
                    pressAction: () => root.scene.togglePanel(3, root.compact)
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-app"
                    visible: !root.meeting.live
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    leading: Component {
                        MeetingAppMark {
                            name: "App name"
                        }
                    }
                    label: "App name"
                    tooltip: "App name"
                    active: MeetingSceneRules.panelOf(root.meeting) === 4
                    pressAction: () => root.scene.togglePanel(4, root.compact)
                    selected: MeetingSceneRules.panelOf(root.meeting) === 4
                }

                MeetingToolbarButton {
                    id: moreButton

                    objectName: "meeting-toolbar-more"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: 0xE824
                    label: root.french ? "Plus" : "More"
                    tooltip: root.french ? "Autres options" : "More options"
                    pressAction: () => moreMenu.openFor(moreButton)
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 24
                    color: root.scenePalette.stroke
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-camera"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: root.meeting.cameraOn ? 0xF864 : 0xF869
                    filledGlyph: true
                    label: root.french ? "Caméra" : "Camera"
                    tooltip: root.media.cameraTooltip
                    active: !root.meeting.cameraOn
                    pressAction: root.media.cameraEnabled ? () => root.cubit.toggleCamera() : null
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-mic"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: root.media.micShownOff ? 0xE80C : 0xE807
                    filledGlyph: true
                    label: root.french ? "Micro" : "Mic"
                    tooltip: root.media.micTooltip
                    active: root.media.micShownOff
                    pressAction: root.media.micEnabled ? () => root.cubit.toggleMic() : null
                }

                MeetingToolbarButton {
                    objectName: "meeting-toolbar-share"
                    compact: root.compact
                    labelsFit: root.fit.labelsFit
                    labelWidth: root.fit.labelWidth
                    glyph: root.meeting.sharing ? 0xEABF : 0xEABA
                    label: root.media.shareLabel
                    tooltip: root.media.shareTooltip
                    active: root.meeting.sharing
                    // A demonstration asks what to share (there is nothing to capture); in a live
                    // meeting where the desktop lists its screens and windows, the member picks
                    // one; elsewhere the system's own picker asks.
                    pressAction: root.meeting.sharing ? () => root.cubit.unshare()
                               : !root.media.shareEnabled ? null
                               : !root.meeting.live ? () => root.openShareContent()
                               : root.picksSource ? () => root.openSourcePicker()
                               : () => root.scene.share("")
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.preferredWidth: root.centred ? root.sideShare : leave.implicitWidth
            Layout.minimumWidth: root.centred ? root.sideShare : leave.implicitWidth

            MeetingLeavePill {
                id: leave

                objectName: "meeting-leave"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                compact: root.compact
                label: root.french ? "Quitter" : "Leave"
                pressAction: () => root.cubit.leave()
            }
        }
    }

    MeetingScreenActions {
        id: actions

        cubit: root.cubit
    }

    FluentMenuHost {
        id: reactionsMenu

        component: FluentMenu {
            objectName: "meeting-reactions-menu"
            minWidth: 120

            Row {
                spacing: 0

                Repeater {
                    model: ["\u{1F44D}", "\u2764\uFE0F", "\u{1F602}", "\u{1F62E}", "\u{1F44F}", "\u{1F389}"]

                    delegate: FluentPressable {
                        id: emoji

                        required property string modelData
                        required property int index

                        objectName: "meeting-react-" + emoji.index
                        padding: 6
                        borderRadius: 6
                        semanticLabel: emoji.modelData
                        tapAction: () => {
                            FluentRoute.close(undefined);
                            root.cubit.react(emoji.modelData);
                        }
                        contentItem: Text {
                            text: emoji.modelData
                            font: FluentTypography.emojiFont(20)
                        }
                    }
                }
            }
        }
    }

    FluentMenuHost {
        id: viewMenu

        component: FluentMenu {
            objectName: "meeting-view-menu"

            FluentMenuHeader {
                text: root.french ? "Affichage" : "View"
            }

            FluentMenuItem {
                objectName: "meeting-layout-gallery"
                label: root.french ? "Galerie" : "Gallery"
                checked: MeetingSceneRules.layoutOf(root.meeting) === 0
                pressAction: () => MeetingSceneRules.chooseLayout(root.cubit, 0)
            }

            FluentMenuItem {
                objectName: "meeting-layout-large-gallery"
                label: root.french ? "Grande galerie" : "Large gallery"
                checked: MeetingSceneRules.layoutOf(root.meeting) === 1
                pressAction: () => MeetingSceneRules.chooseLayout(root.cubit, 1)
            }

            FluentMenuItem {
                objectName: "meeting-layout-together"
                label: root.french ? "Mode Ensemble" : "Together mode"
                checked: MeetingSceneRules.layoutOf(root.meeting) === 2
                pressAction: () => MeetingSceneRules.chooseLayout(root.cubit, 2)
            }

            FluentMenuItem {
                objectName: "meeting-layout-speaker"
                label: root.french ? "Orateur" : "Speaker"
                checked: MeetingSceneRules.layoutOf(root.meeting) === 3
                pressAction: () => MeetingSceneRules.chooseLayout(root.cubit, 3)
            }

            FluentMenuDivider {
                visible: root.meeting.live
            }

            FluentMenuHeader {
                visible: root.meeting.live
                text: root.french ? "Qualité vidéo reçue" : "Received video quality"
            }

            Repeater {
                model: root.meeting.live ? [-1, 0, 1, 2] : []

                delegate: FluentMenuItem {
                    id: quality

                    required property int modelData

                    objectName: "meeting-quality-" + (quality.modelData + 1)
                    label: [root.french ? "Automatique" : "Automatic", root.french ? "Basse" : "Low",
                            root.french ? "Moyenne" : "Medium", root.french ? "Haute" : "High"][quality.modelData + 1]
                    checked: MeetingSceneRules.videoQuality(root.meeting) === quality.modelData
                    pressAction: () => MeetingSceneRules.chooseVideoQuality(root.cubit, quality.modelData)
                }
            }
        }
    }

    FluentMenuHost {
        id: moreMenu

        component: FluentMenu {
            objectName: "meeting-more-menu"
            minWidth: 240
            alignRight: true

            FluentMenuItem {
                objectName: "meeting-full-screen"
                label: root.more.fullScreenText
                icon: 0xE684
                checked: root.scene.fullScreen
                pressAction: root.toggleFullScreenAction
            }

            FluentMenuItem {
                objectName: "meeting-captions"
                visible: root.more.captions
                label: root.french ? "Sous-titres" : "Live captions"
                icon: 0xE379
                checked: root.meeting.captionsOn
                pressAction: () => root.cubit.toggleCaptions()
            }

            FluentMenuItem {
                objectName: "meeting-toggle-recording"
                visible: root.more.recordingEntry
                label: root.more.recordingText
                icon: root.meeting.recording ? 0xF75A : 0xF661
                checked: root.meeting.recording
                pressAction: () => root.scene.toggleRecording()
            }

            FluentMenuItem {
                objectName: "meeting-consent"
                visible: root.more.consent
                label: root.french ? "Autoriser l'enregistrement" : "Allow recording"
                icon: 0xF661
                checked: MeetingSceneRules.consentGiven(root.meeting)
                pressAction: () => root.scene.consentToRecording()
            }

            FluentMenuItem {
                objectName: "meeting-request-consent"
                visible: root.more.requestConsent
                label: root.french ? "Demander l'autorisation d'enregistrer" : "Ask to record"
                pressAction: () => root.scene.requestConsent()
            }

            FluentMenuItem {
                objectName: "meeting-recordings"
                visible: root.more.recordings
                label: root.french ? "Enregistrements" : "Recordings"
                pressAction: () => root.openRecordings()
            }

            FluentMenuItem {
                objectName: "meeting-breakout"
                visible: root.more.breakout
                label: root.french ? "Salles de sous-commission" : "Breakout rooms"
                pressAction: () => root.openBreakout()
            }

            FluentMenuDivider {}

            FluentMenuItem {
                objectName: "meeting-device-settings"
                label: root.french ? "Paramètres du périphérique" : "Device settings"
                icon: 0xF6A9
                // The machine's devices in a live meeting over the gateway, the kinds otherwise.
                pressAction: root.meeting.live ? () => root.openRealDevices() : () => root.openDeviceKinds()
            }

            FluentMenuItem {
                objectName: "meeting-entry-policy"
                visible: root.more.entryPolicy
                label: root.french ? "Qui entre directement" : "Who can bypass the lobby"
                pressAction: () => entryPolicyHost.open()
            }

            FluentMenuItem {
                objectName: "meeting-host-controls"
                visible: root.more.hostControls
                label: root.french ? "Contrôles de l'organisateur" : "Host controls"
                pressAction: () => hostControlsHost.open()
            }

            FluentMenuItem {
                objectName: "meeting-toggle-lock"
                visible: root.more.lock
                label: root.more.lockText
                icon: root.meeting.locked ? 0xE795 : 0xE78F
                pressAction: () => root.scene.toggleLock()
            }

            FluentMenuDivider {
                visible: root.more.end
            }

            FluentMenuItem {
                objectName: "meeting-end"
                visible: root.more.end
                label: root.french ? "Terminer la réunion" : "End meeting"
                danger: true
                pressAction: () => root.scene.endMeeting()
            }
        }
    }

    // The dialogs are made on first use; those named by file are not even compiled before.
    FluentLoader {
        id: realDevicesHost

        readonly property var dialog: realDevicesHost.object

        active: false
        source: "RealDeviceSettingsDialog.qml"
        initialProperties: ({cubit: root.cubit})
    }

    FluentLoader {
        id: deviceKindsHost

        readonly property var dialog: deviceKindsHost.object

        active: false
        source: "DeviceSettingsDialog.qml"
    }

    FluentLoader {
        id: sourcePickerHost

        readonly property ScreenSourcePickerDialog dialog: sourcePickerHost.object as ScreenSourcePickerDialog

        active: false
        component: ScreenSourcePickerDialog {
            onFinished: source => root.shareChosen(source)
        }
    }

    // Only a tile of the dialog (true) starts the demonstration's sharing.
    FluentLoader {
        id: shareContentHost

        readonly property ShareContentDialog dialog: shareContentHost.object as ShareContentDialog

        active: false
        component: ShareContentDialog {
            onFinished: result => root.scene.shareChosenContent(result === true)
        }
    }

    // Host controls and who bypasses the lobby, made on first use.
    FluentLoader {
        id: hostControlsHost

        readonly property var dialog: hostControlsHost.object

        function open() {
            hostControlsHost.active = true;
            hostControlsHost.dialog.open();
        }

        active: false
        source: "MeetingAttendeeRightsDialog.qml"
        initialProperties: ({cubit: root.cubit, scene: root.scene})
    }

    FluentLoader {
        id: entryPolicyHost

        readonly property var dialog: entryPolicyHost.object

        function open() {
            entryPolicyHost.active = true;
            entryPolicyHost.dialog.open();
        }

        active: false
        source: "MeetingEntryPolicyDialog.qml"
        initialProperties: ({cubit: root.cubit})
    }

    FluentLoader {
        id: recordingsHost

        readonly property var dialog: recordingsHost.object

        active: false
        source: "RecordingsDialog.qml"
        initialProperties: ({cubit: root.cubit})
    }

    FluentLoader {
        id: breakoutHost

        readonly property var dialog: breakoutHost.object

        active: false
        source: "BreakoutDialog.qml"
        initialProperties: ({cubit: root.cubit})
    }

    function openRecordings() {
        recordingsHost.active = true;
        recordingsHost.dialog.open();
    }

    function openBreakout() {
        breakoutHost.active = true;
        breakoutHost.dialog.open();
    }

    function openRealDevices() {
        realDevicesHost.active = true;
        realDevicesHost.dialog.open();
    }

    function openDeviceKinds() {
        deviceKindsHost.active = true;
        deviceKindsHost.dialog.open();
    }

    function openShareContent() {
        shareContentHost.active = true;
        shareContentHost.dialog.open();
    }

    function openSourcePicker() {
        sourcePickerHost.active = true;
        sourcePickerHost.dialog.open();
    }

    function shareChosen(source: var) {
        if (source !== undefined && source !== null)
            root.scene.share(source.id);
    }
}
