pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Vesk.App
import Vesk.Design
import Vesk.L10n
import Vesk.Meeting

// The page of a running meeting (params.meetingId), in the main window and in the call window:
// one holder made with every service of the container, and the scene over it: title bar,
// toolbar, and the stage with the reactions, the member's own tile and the banners. It joins
// once its first frame is drawn; leaving hangs up and returns (or closes the call window).
Rectangle {
    id: root

    readonly property var params: AppScope.router !== null ? AppScope.router.params : ({})
    // Read once: the page keeps its meeting while the location moves on.
    property string meetingId: ""
    // Made once with the page, closed and destroyed with it (a holder given at creation is used
    // instead, and stays its giver's).
    property MeetingCubit cubit: null
    readonly property meetingPalette scenePalette: MeetingScreens.palette(FluentTheme.dark)
    readonly property bool phone: Breakpoints.isPhone(root.width)

    function toggleFullScreen() {
        const full = meetingScene.toggleFullScreen();
        if (AppScope.desktop && root.Window.window !== null)
            root.Window.window.visibility = full ? Window.FullScreen : Window.Windowed;
    }

    objectName: "InMeetingPage"
    color: root.scenePalette.background
    focus: true
    Component.onCompleted: {
        root.meetingId = root.params.meetingId !== undefined ? root.params.meetingId : "";
        if (root.cubit === null)
            root.cubit = AppScope.createMeetingCubit(root, root.meetingId, true);
        root.forceActiveFocus();
    }

    Keys.onPressed: event => event.accepted = meetingScene.shortcut(event.key, event.modifiers)

    InMeetingScene {
        id: meetingScene

        cubit: root.cubit
        realtime: AppScope.realtimeLink
        onLeft: AppScope.recordMeetingCall(root.cubit)
    }

    MeetingStreamLookup {
        id: streams

        cubit: root.cubit
    }

    // The first frame drawn: join (once; a holder that joined already stays as it is).
    Connections {
        id: firstFrame

        target: root.Window.window
        enabled: root.cubit !== null

        function onFrameSwapped() {
            firstFrame.enabled = false;
            meetingScene.drawn();
        }
    }

    FluentLoader {
        anchors.fill: parent
        fill: true
        active: root.cubit !== null
        component: ColumnLayout {
            id: column

            readonly property meetingState meeting: root.cubit.state
            readonly property real captions: column.meeting.captionsOn && !column.meeting.live ? 56 : 0
            readonly property meetingBanners banners: MeetingSceneRules.banners(L10n.current, column.meeting,
                                                                                meetingScene.realtimeCut)

            spacing: 0

            MeetingTitleBar {
                Layout.fillWidth: true
                meeting: column.meeting
            }

            MeetingToolbar {
                Layout.fillWidth: true
                cubit: root.cubit
                scene: meetingScene
                compact: Breakpoints.isPhone(root.width)
                toggleFullScreenAction: () => root.toggleFullScreen()
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    id: stageArea

                    objectName: "meeting-stage"
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    FluentLoader {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.topMargin: 16
                        anchors.bottomMargin: 16 + column.captions
                        fill: true
                        component: MeetingSceneRules.showsSharedStage(column.meeting) ? sharedStage : gallery
                    }

                    Component {
                        id: gallery

                        MeetingGallery {
                            cubit: root.cubit
                            lookup: streams
                        }
                    }

                    Component {
                        id: sharedStage

                        MeetingSharedStage {
                            cubit: root.cubit
                            lookup: streams
                        }
                    }

                    MeetingReactionsOverlay {
                        anchors.fill: parent
                        cubit: root.cubit
                        reactions: meetingScene.reactions
                    }

                    MeetingSelfTile {
                        objectName: "meeting-self-tile"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.rightMargin: 16
                        anchors.bottomMargin: 16 + column.captions + 40
                        width: 180
                        height: 101.25
                        cameraOn: column.meeting.cameraOn
                        micOn: column.meeting.micOn
                        handRaised: column.meeting.handRaised
                        userId: MeetingSceneRules.meId(column.meeting)
                        name: MeetingSceneRules.meName(L10n.current, column.meeting)
                        lookup: streams
                    }

                    MeetingBanner {
                        objectName: "meeting-ended-banner"
                        visible: column.banners.ended
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        maximumWidth: Math.min(560, stageArea.width - 32)
                        text: column.banners.endedText
                        actionLabel: L10n.french ? "Quitter" : "Leave"
                        actionKey: "meeting-ended-leave"
                        action: () => root.cubit.leave()
                    }

                    MeetingBanner {
                        objectName: "meeting-connection-banner"
                        visible: column.banners.connection
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        maximumWidth: Math.min(560, stageArea.width - 32)
                        text: column.banners.connectionText
                        actionLabel: column.banners.connectionRetry ? (L10n.french ? "Réessayer" : "Retry") : ""
                        actionKey: "meeting-connection-retry"
                        action: () => root.cubit.retry()
                    }

                    MeetingBanner {
                        objectName: "meeting-realtime-lost-banner"
                        visible: column.banners.realtimeLost
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        maximumWidth: stageArea.width
                        text: L10n.french ? "Connexion temps réel perdue. Rejoignez de nouveau la réunion pour continuer."
                                          : "Real-time connection lost. Rejoin the meeting to continue."
                    }

                    MeetingBanner {
                        objectName: "meeting-weak-connection-banner"
                        visible: column.banners.weakConnection
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 56
                        maximumWidth: stageArea.width
                        text: L10n.french ? "Votre connexion est instable : l'image et le son peuvent se dégrader."
                                          : "Your connection is unstable: video and audio may degrade."
                    }

                    MeetingBanner {
                        objectName: "meeting-sharing-banner"
                        visible: column.banners.sharing
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        maximumWidth: stageArea.width
                        text: L10n.french ? "Vous partagez du contenu" : "You are sharing content"
                    }

                    MeetingBanner {
                        objectName: "meeting-presenter-banner"
                        visible: column.banners.presenter
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        maximumWidth: stageArea.width
                        text: column.banners.presenterText
                    }

                    MeetingBanner {
                        objectName: "meeting-consent-requested"
                        visible: column.banners.consent
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 56
                        maximumWidth: stageArea.width - 32
                        text: L10n.french ? "L'enregistrement attend l'autorisation de tous les participants."
                                          : "Recording is waiting for every participant to allow it."
                        actionLabel: L10n.french ? "Autoriser l'enregistrement" : "Allow recording"
                        actionKey: "meeting-consent-allow"
                        primaryAction: true
                        action: () => actions.consentToRecording()
                        dismissAction: () => root.cubit.dismissConsentRequest()
                    }

                    // Made while captions show.
                    FluentLoader {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 16
                        active: column.banners.captions
                        component: Rectangle {
                            objectName: "meeting-captions-band"
                            implicitWidth: Math.min(720, stageArea.width - 32)
                            implicitHeight: captionColumn.implicitHeight + 20
                            radius: 10
                            color: root.scenePalette.badgeBackground
                            border.width: 1
                            border.color: root.scenePalette.stroke

                            Column {
                                id: captionColumn

                                anchors.centerIn: parent
                                width: parent.width - 32
                                spacing: 2

                                FluentText {
                                    width: parent.width
                                    text: MeetingSceneRules.captionSpeaker(L10n.current, column.meeting)
                                    textStyle: FluentTypography.caption1Strong
                                    color: root.scenePalette.textSecondary
                                    elide: Text.ElideRight
                                }

                                FluentText {
                                    width: parent.width
                                    text: MeetingSceneRules.captionText(column.meeting)
                                    textStyle: FluentTypography.body1
                                    color: root.scenePalette.badgeForeground
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }

                    MeetingBanner {
                        objectName: "meeting-notice"
                        visible: meetingScene.noticeText !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 16 + column.captions
                        maximumWidth: stageArea.width
                        text: meetingScene.noticeText
                        dismissAction: () => meetingScene.dismissNotice()
                    }

                    MeetingScreenActions {
                        id: actions

                        cubit: root.cubit
                    }
                }

                // Docked beside the stage from tablet width; on a phone the panel lives in the sheet.
                // Made when a panel first opens, then kept.
                FluentLoader {
                    id: dockedPanel

                    property bool opened: false

                    objectName: "meeting-docked-panel"
                    visible: !root.phone && MeetingSceneRules.panelOf(column.meeting) !== 0
                    Layout.fillHeight: true
                    Layout.preferredWidth: 320
                    fill: true
                    active: dockedPanel.opened || dockedPanel.visible
                    onVisibleChanged: dockedPanel.opened = dockedPanel.opened || dockedPanel.visible
                    component: MeetingSidePanelView {
                        cubit: root.cubit
                        scene: meetingScene
                        panel: dockedPanel.visible ? MeetingSceneRules.panelOf(column.meeting) : 0
                        docked: true
                        closeAction: () => root.cubit.closePanel()
                        pollAnsweredAction: () => meetingScene.showNotice(MeetingPanelRules.answerSent(L10n.current))
                        noticeAction: text => meetingScene.showNotice(text)
                    }
                }
            }
        }
    }

    // The open panel on a phone-width window: a sheet 0.6 of the window high, keeping the panel
    // it was opened with. However it closes, the meeting's panel is none again.
    FluentLoader {
        id: sheetHost

        readonly property FluentBottomSheetRoute sheet: sheetHost.object as FluentBottomSheetRoute
        property int panel: 0

        active: false
        component: FluentBottomSheetRoute {
            objectName: "meeting-panel-sheet"
            sheet: Component {
                // Named by its panel for a screen reader: the sheet shows no title of its own.
                Item {
                    implicitHeight: root.Window.height * 0.6
                    Accessible.role: Accessible.Pane
                    Accessible.name: MeetingPanelRules.title(L10n.current, sheetHost.panel)

                    MeetingSidePanelView {
                        anchors.fill: parent
                        cubit: root.cubit
                        scene: meetingScene
                        panel: sheetHost.panel
                        docked: false
                        closeAction: () => FluentRoute.close(undefined)
                        pollAnsweredAction: () => meetingScene.showNotice(MeetingPanelRules.answerSent(L10n.current))
                        noticeAction: text => meetingScene.showNotice(text)
                    }
                }
            }
            onFinished: root.cubit.closePanel()
        }
    }

    Connections {
        target: meetingScene

        // Opened with a key, the sheet's first control shows where the keyboard went.
        function onSheetWanted(panel: int) {
            sheetHost.panel = panel;
            sheetHost.active = true;
            if (MeetingSceneRules.keyboardFocused(root.Window.activeFocusItem))
                sheetHost.sheet.openFromKeyboard();
            else
                sheetHost.sheet.open();
        }
    }
}
