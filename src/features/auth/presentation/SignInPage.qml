pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Vesk.App
import Vesk.Auth
import Vesk.Design
import Vesk.L10n

// The page of "/login": e-mail, password and, when the organisation asks for it, the
// verification code. It owns one sign-in state holder for as long as it is shown and only shows
// its state; what follows a successful attempt is done by the holder's maker (AppScope).
Rectangle {
    id: page

    objectName: "SignInPage"

    // The state holder of this page, which goes with it.
    readonly property LoginCubit cubit: AppScope.createLoginCubit(page)
    readonly property loginState attempt: page.cubit.state
    // The page fills the window, so its width is the window's.
    readonly property bool phone: Breakpoints.isPhone(page.width)

    // What the fields hold, as typed; never given to anything but the state holder's submit.
    property string email: ""
    property string password: ""
    property string code: ""
    property bool obscure: true

    function submit() {
        page.cubit.submit(page.email, page.password, page.code);
    }

    color: FluentTheme.colors.background3

    component Marque: Image {
        required property real size

        width: size
        height: size
        // An image's implicit size is its source's (twice as large here, for sharpness).
        Layout.preferredWidth: size
        Layout.preferredHeight: size
        // Stored at twice each size the page shows (scripts/make-brand-sizes).
        source: BundledImages.url("brand/quenorvesk-" + size * 2 + ".png")
        sourceSize.width: size * 2
        sourceSize.height: size * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "QuenorVesk"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The window's own title bar; a phone-sized window has none.
        Rectangle {
            objectName: "login-top-bar"
            visible: !page.phone
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            color: FluentTheme.colors.headerBackground

            WindowDragArea {
                anchors.fill: parent

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Marque {
                        objectName: "login-top-bar-brand"
                        Layout.leftMargin: 12
                        size: 24
                    }

                    FluentText {
                        Layout.leftMargin: 8
                        text: "QuenorVesk"
                        textStyle: FluentTypography.caption1Strong
                        color: "#FFFFFFFF"
                    }

                    Item {
                        Layout.fillWidth: true
                    }

                    WindowControls {
                        glyphColor: "#FFFFFFFF"
                        hoverFill: FluentTheme.colors.headerBackgroundHover
                        pressedFill: FluentTheme.colors.headerBackgroundPressed
                        french: L10n.french
                    }
                }
            }
        }

        Flickable {
            id: scroller

            readonly property real margin: page.phone ? 16 : 24

            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, card.implicitHeight + 2 * scroller.margin)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: FluentScrollBar {}

            Item {
                width: scroller.width
                height: scroller.contentHeight

                Item {
                    id: card

                    objectName: "login-card"
                    anchors.centerIn: parent
                    width: Math.min(420, parent.width - 2 * scroller.margin)
                    height: implicitHeight
                    implicitHeight: form.implicitHeight + 2 * form.anchors.margins

                    FluentShadow {
                        anchors.fill: parent
                        anchors.margins: -extent
                        kind: FluentShadow.Menu
                        radius: 14
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: FluentTheme.colors.background1
                        border.width: 1
                        border.color: FluentTheme.colors.stroke2
                    }

                    ColumnLayout {
                        id: form

                        anchors.fill: parent
                        anchors.margins: page.phone ? 20 : 28
                        spacing: 16

                        Marque {
                            objectName: "login-brand"
                            Layout.alignment: Qt.AlignHCenter
                            size: 48
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4

                            FluentText {
                                Layout.fillWidth: true
                                text: L10n.french ? "Se connecter" : "Sign in"
                                textStyle: FluentTypography.title3
                                color: FluentTheme.colors.foreground1
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }

                            FluentText {
                                Layout.fillWidth: true
                                text: L10n.french
                                    ? "Ouvrez votre session pour retrouver vos conversations, vos équipes et vos réunions."
                                    : "Sign in to get back to your chats, teams and meetings."
                                textStyle: FluentTypography.body1
                                color: FluentTheme.colors.foreground3
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                            }
                        }

                        FluentTextInput {
                            objectName: "login-email"
                            Layout.fillWidth: true
                            label: L10n.french ? "Adresse e-mail" : "Email address"
                            hint: L10n.french ? "prenom.nom@exemple.fr" : "firstname.lastname@example.com"
                            required: true
                            autofocus: true
                            // Added: the hints are distinct bits, and this Qt's QML compiler compiles no `|`.
                            inputMethodHints: Qt.ImhEmailCharactersOnly + Qt.ImhNoAutoUppercase
                            text: page.email
                            changeAction: value => page.email = value
                            submitAction: () => page.submit()
                        }

                        FluentTextInput {
                            objectName: "login-password"
                            Layout.fillWidth: true
                            label: L10n.french ? "Mot de passe" : "Password"
                            required: true
                            obscureText: page.obscure
                            // Added: the hints are distinct bits, and this Qt's QML compiler compiles no `|`.
                            inputMethodHints: Qt.ImhSensitiveData + Qt.ImhNoPredictiveText + Qt.ImhNoAutoUppercase
                            text: page.password
                            changeAction: value => page.password = value
                            submitAction: () => page.submit()
                            trailing: FluentIconButton {
                                objectName: "login-password-visibility"
                                appearance: FluentButtonAppearance.Transparent
                                icon: page.obscure ? 0xE5F2 : 0xE5F5
                                size: 16
                                padding: 6
                                borderRadius: 6
                                tooltip: page.obscure ? (L10n.french ? "Afficher le mot de passe" : "Show password")
                                    : (L10n.french ? "Masquer le mot de passe" : "Hide password")
                                pressAction: () => page.obscure = !page.obscure
                            }
                        }

                        // Made when the organisation asks for the code: most members never see it.
                        FluentLoader {
                            active: page.attempt.mfaStep
                            visible: active
                            Layout.fillWidth: true
                            fill: true
                            component: FluentTextInput {
                                objectName: "login-totp"
                                label: L10n.french ? "Code de vérification" : "Verification code"
                                hint: L10n.french ? "6 chiffres" : "6 digits"
                                required: true
                                // The code is what the member types next.
                                autofocus: true
                                inputMethodHints: Qt.ImhDigitsOnly
                                text: page.code
                                changeAction: value => page.code = value
                                submitAction: () => page.submit()
                            }
                        }

                        // Made at the first notice: its face and size are shown nowhere else on the page.
                        FluentLoader {
                            active: page.attempt.failed
                            visible: active
                            Layout.fillWidth: true
                            fill: true
                            component: Rectangle {
                                id: notice

                                readonly property bool info: LoginWording.isInformative(page.attempt)
                                readonly property color accent: notice.info ? FluentTheme.colors.brandForeground1
                                    : FluentTheme.colors.dangerForeground

                                objectName: "login-failure"
                                implicitHeight: noticeRow.implicitHeight + 16
                                radius: 6
                                color: notice.info ? FluentTheme.colors.brandBackground2 : FluentTheme.colors.dangerBackground
                                border.width: 1
                                border.color: Qt.alpha(notice.accent, 0.24)
                                Accessible.role: Accessible.AlertMessage
                                Accessible.name: noticeText.text

                                RowLayout {
                                    id: noticeRow

                                    anchors.fill: parent
                                    anchors.margins: 8
                                    anchors.leftMargin: 10
                                    anchors.rightMargin: 10
                                    spacing: 8

                                    FluentIcon {
                                        objectName: "login-failure-icon"
                                        Layout.alignment: Qt.AlignTop
                                        Layout.topMargin: 1
                                        glyph: notice.info ? 0xF4A3 : 0xF3F1
                                        size: 16
                                        color: notice.accent
                                    }

                                    FluentText {
                                        id: noticeText

                                        objectName: "login-failure-text"
                                        Layout.fillWidth: true
                                        Layout.alignment: Qt.AlignTop
                                        // The service's own words may come through: never read as markup.
                                        textFormat: Text.PlainText
                                        text: LoginWording.message(L10n.current, page.attempt)
                                        textStyle: FluentTypography.caption1
                                        color: FluentTheme.colors.foreground1
                                        wrapMode: Text.Wrap
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            FluentButton {
                                objectName: "login-submit"
                                label: L10n.french ? "Se connecter" : "Sign in"
                                appearance: FluentButtonAppearance.Primary
                                expand: true
                                pressAction: LoginWording.isComplete(page.email, page.password) && !page.attempt.submitting
                                    ? () => page.submit() : null
                            }

                            // Shown while the attempt runs; its place is kept so nothing moves.
                            Item {
                                id: progress

                                objectName: "login-progress"
                                Layout.fillWidth: true
                                implicitHeight: 2
                                clip: true
                                opacity: page.attempt.submitting ? 1 : 0
                                Accessible.role: Accessible.ProgressBar
                                Accessible.name: L10n.french ? "Connexion en cours" : "Signing in"
                                Accessible.ignored: !page.attempt.submitting

                                Rectangle {
                                    id: runner

                                    width: progress.width * 0.3
                                    height: progress.height
                                    radius: 1
                                    color: FluentTheme.colors.brandBackground

                                    NumberAnimation on x {
                                        running: page.attempt.submitting
                                        loops: Animation.Infinite
                                        from: -runner.width
                                        to: progress.width
                                        duration: 1200
                                        easing.type: Easing.InOutQuad
                                    }
                                }
                            }
                        }

                        FluentButton {
                            objectName: "login-guest"
                            Layout.alignment: Qt.AlignHCenter
                            label: L10n.french ? "Rejoindre une réunion sans compte" : "Join a meeting without an account"
                            appearance: FluentButtonAppearance.Subtle
                            pressAction: () => AppScope.go("/join")
                        }
                    }
                }
            }
        }
    }
}
