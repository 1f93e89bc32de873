/*
 * Feeds hand-built widths, targets, tokens and colours to the meeting functions and compares the
 * results with literal expectations. QtTest runs the private slots as tests; a slot with a twin
 * ending in _data runs once per row of that twin and fetches the columns by name. Several slots
 * change one target or token step by step, so the order of their lines matters. The slots share no
 * fields, but the call window's title goes through a scope instance that outlives the slot and is
 * cleared at its end.
 */
#include "core/auth/access_token.h"
#include "features/meeting/application/meeting_self.h"
#include "features/meeting/presentation/meeting_labels.h"
#include "features/meeting/presentation/meeting_palette.h"
#include "features/meeting/presentation/prejoin_layout.h"
#include "features/meeting/window/call_window.h"
#include "l10n/app_l10n.h"
#include "l10n/icu_format.h"
#include "test_main.h"

using namespace vesk;
using namespace vesk::meeting;

// The meeting screens' rules that need no screen: the pre-join page's measures for a width, the
// titles, date line and failure texts, the palette's tile gradient and the person a meeting
// shows as oneself.
class TestMeetingScreenRules : public QObject {
    Q_OBJECT

private slots:
    // The content is the width less both margins, and the preview is three quarters of the
    // camera's width: 639 - 2 × 16 = 607, and 607 × 0.75 = 455.25. The rows sit on either side of
    // each breakpoint, so an off-by-one in a comparison shows.
    void prejoinLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("camera");
        QTest::addColumn<double>("preview");
        // The shell's breakpoints: a phone below 640, the desktop from 1008.
        QTest::newRow("639 is a phone") << 639.0 << true << false << 16.0 << 607.0 << 607.0 << 455.25;
        QTest::newRow("640 stacks") << 640.0 << false << false << 24.0 << 592.0 << 592.0 << 444.0;
        QTest::newRow("1007 stacks") << 1007.0 << false << false << 24.0 << 959.0 << 959.0 << 719.25;
        // Side by side, the camera gets what the audio column (380) and a gap of 24 leave: 1008 -
        // 48 = 960, then 960 - 380 - 24 = 556.
        QTest::newRow("1008 side by side") << 1008.0 << false << true << 24.0 << 960.0 << 556.0 << 417.0;
        // The camera stops growing at 560, so the content is 560 + 24 + 380 = 964 rather than the
        // 1952 that the margins would leave.
        QTest::newRow("2000 caps the camera") << 2000.0 << false << true << 24.0 << 964.0 << 560.0 << 420.0;
    }

    void prejoinLayout()
    {
        QFETCH(double, width);
        QFETCH(bool, phone);
        QFETCH(bool, sideBySide);
        QFETCH(double, margin);
        QFETCH(double, content);
        QFETCH(double, camera);
        QFETCH(double, preview);
        // forWidth takes the phone and desktop flags from its caller, so the breakpoints are
        // applied here and must agree with the rows above.
        const PrejoinLayout layout = PrejoinLayout::forWidth(width, width < 640, width >= 1008);
        QCOMPARE(layout.phone, phone);
        QCOMPARE(layout.sideBySide, sideBySide);
        QCOMPARE(layout.margin, margin);
        QCOMPARE(layout.contentWidth, content);
        QCOMPARE(layout.cameraWidth, camera);
        QCOMPARE(layout.previewHeight, preview);
        // The audio column has a fixed width only beside the camera; stacked, it fills the content
        // width like the camera.
        QCOMPARE(layout.audioWidth, sideBySide ? 380.0 : content);
    }

    void titles()
    {
        AppL10nEn en;
        AppL10nFr fr;
        MeetingTarget target;
        target.kind = MeetingTargetKind::meetNow;
        QCOMPARE(meetingTitleOf(en, target), QStringLiteral("Meet now"));
        QCOMPARE(meetingTitleOf(fr, target), QStringLiteral("Réunion immédiate"));
        target.kind = MeetingTargetKind::directCall;
        QCOMPARE(meetingTitleOf(en, target), QStringLiteral("Meeting"));
        QCOMPARE(meetingTitleOf(fr, target), QStringLiteral("Réunion"));
        // An empty title is a title.
        target.kind = MeetingTargetKind::meetNow;
        // Assigning QString() makes the optional hold a value, unlike reset(), so the "Meet now"
        // wording is not used as a fallback.
        target.title = QString();
        QCOMPARE(meetingTitleOf(en, target), QString());
    }

    // A call window starts with empty stores: the title it was opened with names its meeting
    // until something better is known, and only that meeting.
    void callWindowTitle()
    {
        CallWindowScope &scope = CallWindowScope::instance();
        // The opened title is kept with its meeting id, and withOpenedTitle() fills it in only for
        // a target that has this id and no title.
        scope.setOpenedMeeting(QStringLiteral("dm-ada-bo"), QStringLiteral("Bo Marsh"));
        MeetingTarget target;
        target.meetingId = QStringLiteral("dm-ada-bo");
        AppL10nEn en;
        QCOMPARE(meetingTitleOf(en, scope.withOpenedTitle(target)), QStringLiteral("Bo Marsh"));
        // A title the target already carries wins over the one the window was opened with.
        target.title = QStringLiteral("Bo Marsh (work)");
        QCOMPARE(scope.withOpenedTitle(target).title, std::optional<QString>(QStringLiteral("Bo Marsh (work)")));
        // Another meeting's id gets no title, even though the scope still holds one.
        target.meetingId = QStringLiteral("c-general");
        target.title.reset();
        QCOMPARE(scope.withOpenedTitle(target).title, std::nullopt);
        // The id matches now, but a title of blanks counts as none.
        scope.setOpenedMeeting(QStringLiteral("c-general"), QStringLiteral("  "));
        QCOMPARE(scope.withOpenedTitle(target).title, std::nullopt);
        // Clears the scope so that no opened meeting is left for later code using the same
        // instance.
        scope.setOpenedMeeting(QString(), std::nullopt);
    }

    void labels()
    {
        AppL10nEn en;
        AppL10nFr fr;
        QCOMPARE(meetingAudioModeLabel(en, MeetingAudioMode::none), QStringLiteral("Don't use audio"));
        QCOMPARE(meetingAudioModeLabel(fr, MeetingAudioMode::computer), QStringLiteral("Son de l'ordinateur"));
        QCOMPARE(meetingAudioDeviceLabel(en, MeetingAudioDevice::room), QStringLiteral("Room audio"));
        QCOMPARE(meetingAudioDeviceLabel(fr, MeetingAudioDevice::computer), QStringLiteral("Audio de l'ordinateur"));
        QCOMPARE(microphoneLabel(fr, MicrophoneDevice::headset), QStringLiteral("Micro du casque"));
        QCOMPARE(cameraLabel(en, CameraDevice::external), QStringLiteral("External camera"));
        QCOMPARE(meetingConnectionMessage(en, MeetingConnectionFailure::locked),
            QStringLiteral("This meeting is locked: no one else can join."));
        QCOMPARE(meetingConnectionMessage(fr, MeetingConnectionFailure::permissionsDenied),
            QStringLiteral("L'accès à la caméra ou au microphone est refusé : autorisez-le dans les réglages de votre "
                           "appareil, puis rejoignez à nouveau."));
    }

    void retryable_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("retryable");
        // Indexed by the numeric value of MeetingConnectionFailure: 3, 4 and 5 can be retried, the
        // others cannot. Reordering or inserting enumerators shifts the meaning of these entries.
        // The number also serves as the row's name.
        const bool expected[] = {false, false, false, true, true, true, false, false, false};
        for (int failure = 0; failure < 9; ++failure)
            QTest::addRow("%d", failure) << failure << expected[failure];
    }

    void retryable()
    {
        QFETCH(int, failure);
        QFETCH(bool, retryable);
        QCOMPARE(meetingConnectionRetryable(MeetingConnectionFailure(failure)), retryable);
    }

    void schedule()
    {
        AppL10nEn en;
        MeetingTarget target;
        target.start = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        // A start without an end gives no label at all, not a date alone.
        QCOMPARE(prejoinScheduleLabel(en, target), std::nullopt);
        target.end = QDateTime(QDate(2026, 12, 14), QTime(11, 30));
        // The expected times come from the same formatter with the "jm" skeleton, as the hour
        // style and the spacing before AM or PM depend on ICU's locale data.
        const QString from = icu_format::formatSkeleton(*target.start, QStringLiteral("jm"), QStringLiteral("en"));
        const QString to = icu_format::formatSkeleton(*target.end, QStringLiteral("jm"), QStringLiteral("en"));
        QCOMPARE(
            prejoinScheduleLabel(en, target), QStringLiteral("Monday 14 Dec  •  ") + from + QStringLiteral(" – ") + to);
        // The start and end stay set, so this shows that the all-day flag alone drops the times.
        // It also holds for the French label below.
        target.isAllDay = true;
        QCOMPARE(prejoinScheduleLabel(en, target), QStringLiteral("Monday 14 Dec"));
        AppL10nFr fr;
        QCOMPARE(prejoinScheduleLabel(fr, target), QStringLiteral("lundi 14 déc."));
    }

    void tileGradient()
    {
        const MeetingPalette &dark = MeetingPalette::darkPalette();
        const QList<QColor> greys{QColor::fromRgba(0xFF2B2B2B), QColor::fromRgba(0xFF3D3D3D)};
        // The dark palette gives the same two greys whatever colour is passed, hence the check
        // with two different ones.
        QCOMPARE(dark.tileGradient(Qt::red), greys);
        QCOMPARE(dark.tileGradient(Qt::blue), greys);
        const MeetingPalette &light = MeetingPalette::lightPalette();
        // The first stop mixes the given colour into white: 0.7 × 0 + 0.3 × 255 = 76.5, expected
        // as 77. The second is the palette's own tile colour.
        const QList<QColor> stops = light.tileGradient(QColor(0, 0, 0));
        // Black at 70 % over white.
        QCOMPARE(stops.at(0).red(), 77);
        QCOMPARE(stops.at(1), light.tile);
        QVERIFY(MeetingPalette::of(true).dark);
        QVERIFY(!MeetingPalette::of(false).dark);
    }

    void meetingSelf()
    {
        Person fromSession;
        fromSession.id = QStringLiteral("u-session");
        fromSession.name = QStringLiteral("Session Person");
        AccessToken token;
        token.userId = QStringLiteral("u-ada");
        token.name = QStringLiteral("  Ada Lovelace ");
        // The expiry must lie ahead for the token to count; ten minutes leaves ample room for a
        // slow run.
        token.expiresAt = QDateTime::currentDateTime().addSecs(600);
        const Person me = moiDeLaReunion(token, fromSession);
        // A current token wins over the session: its id is used and its name is trimmed. The
        // result is marked as oneself although fromSession never sets isMe.
        QCOMPARE(me.id, QStringLiteral("u-ada"));
        QCOMPARE(me.name, QStringLiteral("Ada Lovelace"));
        QVERIFY(me.isMe);
        QCOMPARE(me.presence, PresenceStatus::Offline);
        // A token without a name takes the session's name for the same member only.
        token.name.reset();
        // The ids differ (u-ada and u-session), so the name stays empty rather than borrowing
        // another member's.
        QCOMPARE(moiDeLaReunion(token, fromSession).name, QString());
        fromSession.id = QStringLiteral("u-ada");
        QCOMPARE(moiDeLaReunion(token, fromSession).name, QStringLiteral("Session Person"));
        // Makes the two ids differ again; otherwise the checks below could not tell which source
        // the person came from.
        fromSession.id = QStringLiteral("u-session");
        // Expired by one second, the token is passed over and the session's person is used.
        token.expiresAt = QDateTime::currentDateTime().addSecs(-1);
        QCOMPARE(moiDeLaReunion(token, fromSession).id, QStringLiteral("u-session"));
        token.expiresAt.reset();
        // A token without a user id cannot name anyone, so the session's person is used, as it is
        // with no token at all.
        token.userId.clear();
        QCOMPARE(moiDeLaReunion(token, fromSession).id, QStringLiteral("u-session"));
        QCOMPARE(moiDeLaReunion(std::nullopt, fromSession).id, QStringLiteral("u-session"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output for it has to be included here,
// after the definition.
VESK_TEST_MAIN(TestMeetingScreenRules)
#include "tst_meeting_screen_rules.moc"
