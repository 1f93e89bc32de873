/*
 * Exercises the in-meeting rules in two ways. Most tests fill a MeetingState by hand, pass it with
 * a language or a size to a function that returns a plain value, and compare the fields of that
 * value with a table. One long test drives a real scene over a demonstration holder, where
 * notices, joining, recording and leaving take effect partly through timers and the event loop, so
 * it waits for results instead of reading them at once. The expected numbers are worked out from
 * the layout formulas, so a changed gap, minimum or label width shows up as failing rows.
 */
#include "demo_meeting_holder.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/in_meeting_scene.h"
#include "features/meeting/presentation/meeting_banners.h"
#include "features/meeting/presentation/meeting_gallery_pager.h"
#include "features/meeting/presentation/meeting_grid_layout.h"
#include "features/meeting/presentation/meeting_labels.h"
#include "features/meeting/presentation/meeting_media_buttons.h"
#include "features/meeting/presentation/meeting_more_menu.h"
#include "features/meeting/presentation/meeting_notices.h"
#include "features/meeting/presentation/meeting_scene_rules.h"
#include "features/meeting/presentation/meeting_together_layout.h"
#include "features/meeting/presentation/meeting_toolbar_fit.h"
#include "features/meeting/window/call_window.h"
#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"
#include "test_main.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::meeting;

namespace {

// The display name is derived from the id, so id 2 gives Person 2.
MeetingParticipant participant(const QString &id)
{
    MeetingParticipant p;
    p.person = Person{id, QStringLiteral("Person ") + id};
    return p;
}

MeetingState withParticipants(int count)
{
    MeetingState state;
    // The ids are the indexes written as text, so a test can mark participant 3 by index and
    // expect the id "3" back.
    for (int i = 0; i < count; ++i)
        state.participants << participant(QString::number(i));
    return state;
}

// A demonstration holder (no service, no clock) for a meeting that returns to "/calendar".
std::unique_ptr<MeetingCubit> demoHolder()
{
    return test::demoMeetingHolder(Person{QStringLiteral("u-ada"), QStringLiteral("Ada")}, QStringLiteral("m1"));
}

const AppL10n &language(bool french)
{
    // Kept static so that the returned reference stays valid after the call and both languages are
    // built once.
    static const AppL10nEn en;
    static const AppL10nFr fr;
    return french ? static_cast<const AppL10n &>(fr) : en;
}

} // namespace

// The in-meeting scene's rules that need no screen: the stage's layouts and pager, the toolbar's
// label fitting, media buttons and More menu, the banners, the notices and the app mark's initials.
class TestMeetingSceneRules : public QObject {
    Q_OBJECT

private slots:
    void gridLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("large");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("tileWidth");
        QTest::addColumn<double>("avatar");
        // A wide stage: the height decides. (720 − 8·r) / r · 16 / 9 against (1280 − 8·c) / c.
        QTest::newRow("gallery 1") << 1 << false << 1280.0 << 720.0 << 1 << 1 << 1265.0 + 7.0 / 9 << 96.0;
        // Here the width decides: (1280 − 16) / 2 = 632, well below the 1265.78 that the height of
        // a single row would allow.
        QTest::newRow("gallery 2") << 2 << false << 1280.0 << 720.0 << 2 << 1 << 632.0 << 96.0;
        // Three tiles take two columns and two rows: (720 − 16) / 2 = 352 high, and 352 · 16 / 9 =
        // 625.78, just under the 632 that the width allows.
        QTest::newRow("gallery 3, second row centred")
            << 3 << false << 1280.0 << 720.0 << 2 << 2 << 625.0 + 7.0 / 9 << 96.0;
        QTest::newRow("gallery 4") << 4 << false << 1280.0 << 720.0 << 2 << 2 << 625.0 + 7.0 / 9 << 96.0;
        // From five tiles there are three columns, and the width decides again: (1280 − 24) / 3 =
        // 418.67 against 625.78.
        QTest::newRow("gallery 5") << 5 << false << 1280.0 << 720.0 << 3 << 2 << 418.0 + 2.0 / 3 << 96.0;
        // Three full rows make the height the limit: (720 − 24) / 3 = 232, and 232 · 16 / 9 =
        // 412.44.
        QTest::newRow("gallery 9") << 9 << false << 1280.0 << 720.0 << 3 << 3 << 412.0 + 4.0 / 9 << 96.0;
        QTest::newRow("large 1") << 1 << true << 1280.0 << 720.0 << 1 << 1 << 1265.0 + 7.0 / 9 << 96.0;
        QTest::newRow("large 3, one row") << 3 << true << 1280.0 << 720.0 << 3 << 1 << 418.0 + 2.0 / 3 << 96.0;
        // The large layout puts up to four tiles in one row before it starts another. (1280 − 32)
        // / 4 = 312 is under 320, so the avatar drops from 96 to 72.
        QTest::newRow("large 4, one row") << 4 << true << 1280.0 << 720.0 << 4 << 1 << 312.0 << 72.0;
        QTest::newRow("large 5, two rows") << 5 << true << 1280.0 << 720.0 << 4 << 2 << 312.0 << 72.0;
        QTest::newRow("large 9, three rows") << 9 << true << 1280.0 << 720.0 << 4 << 3 << 312.0 << 72.0;
        // The formula would give about 21 here, (60 − 24) / 3 · 16 / 9, so the minimum of 80 takes
        // over, even though three such tiles no longer fit the 100 wide stage.
        QTest::newRow("a tiny stage keeps 80") << 9 << false << 100.0 << 60.0 << 3 << 3 << 80.0 << 72.0;
        // This row and the next pin the avatar's limit: a tile of exactly 320 still gets 96, and
        // 319.9 gets 72. The stage is tall so that only the width, less the gap of 8, sets the
        // tile.
        QTest::newRow("exactly 320 wide") << 1 << false << 328.0 << 1000.0 << 1 << 1 << 320.0 << 96.0;
        QTest::newRow("319.9 wide") << 1 << false << 327.9 << 1000.0 << 1 << 1 << 319.9 << 72.0;
    }

    void gridLayout()
    {
        QFETCH(int, count);
        QFETCH(bool, large);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, tileWidth);
        QFETCH(double, avatar);
        const MeetingGridLayout layout = MeetingGridLayout::forPage(count, large, width, height);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.rows, rows);
        // QCOMPARE compares doubles with a small relative tolerance, so sums such as 1265 + 7/9
        // need not match to the last bit.
        QCOMPARE(layout.tileWidth, tileWidth);
        QCOMPARE(layout.tileHeight, tileWidth * 9 / 16);
        QCOMPARE(layout.avatarSize, avatar);
    }

    void tilePlaces()
    {
        // Three in two columns: the second row holds one tile, centred; the group is centred.
        const MeetingGridLayout layout = MeetingGridLayout::forPage(3, false, 1000, 600);
        // With these sizes w is (1000 − 16) / 2 = 492 and h is 276.75; the height alone would have
        // allowed about 519.
        const double w = layout.tileWidth;
        const double h = layout.tileHeight;
        // Only the gap between the two rows counts here, not one per row as in the size formula:
        // (600 − 561.5) / 2 = 19.25.
        const double top = (600 - (2 * h + 8)) / 2;
        // The left edge is (1000 − 992) / 2 = 4, and the second tile starts 492 + 8 further on, at
        // 504.
        QCOMPARE(layout.tileRect(0, 3, 1000, 600), QRectF((1000 - (2 * w + 8)) / 2, top, w, h));
        QCOMPARE(layout.tileRect(1, 3, 1000, 600), QRectF((1000 - (2 * w + 8)) / 2 + w + 8, top, w, h));
        // The last row is centred by its own tile count, not aligned with the columns above: x is
        // (1000 − 492) / 2 = 254 and y is 19.25 + 276.75 + 8 = 304.
        QCOMPARE(layout.tileRect(2, 3, 1000, 600), QRectF((1000 - w) / 2, top + h + 8, w, h));
        // Six seats in two rows of three, 12 apart.
        const MeetingTogetherLayout seats = MeetingTogetherLayout::forPage(6, 1000, 600);
        // Seat 5 is the last of six, so third in the second row. A row is 3 · 100 + 2 · 12 = 324
        // wide and both rows are 2 · 120 + 12 = 252 high; the seat lies two steps of 112 to the
        // right and one step of 132 down, at (562, 306).
        QCOMPARE(
            seats.seatRect(5, 6, 100, 120, 1000, 600), QRectF((1000 - 324) / 2 + 224, (600 - 252) / 2 + 132, 100, 120));
    }

    void togetherLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("seat");
        // 0.6 · min((W − 32 − (c − 1)·12) / c, (H − 44) / r).
        QTest::newRow("one") << 1 << 1000.0 << 600.0 << 1 << 1 << 333.6;
        // Five people still share one row, so the width is the limit: 920 / 5 = 184 against 556
        // for the height, giving 0.6 · 184 = 110.4.
        QTest::newRow("five sit in one row") << 5 << 1000.0 << 600.0 << 1 << 5 << 0.6 * (1000.0 - 32 - 48) / 5;
        // The sixth person starts a second row, and the height becomes the limit: 556 / 2 = 278
        // against 944 / 3 = 314.67. The seat grows to 166.8 although there are more people.
        QTest::newRow("six sit in two rows of three") << 6 << 1000.0 << 600.0 << 2 << 3 << 0.6 * 278;
        QTest::newRow("nine") << 9 << 1000.0 << 600.0 << 2 << 5 << 0.6 * (1000.0 - 32 - 48) / 5;
        // The formula would give 0.6 · 4 = 2.4, since (100 − 32 − 48) / 5 is 4, so the minimum of
        // 48 applies.
        QTest::newRow("a tiny stage keeps 48") << 9 << 100.0 << 80.0 << 2 << 5 << 48.0;
    }

    void togetherLayout()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(double, seat);
        const MeetingTogetherLayout layout = MeetingTogetherLayout::forPage(count, width, height);
        QCOMPARE(layout.rows, rows);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(layout.seat, seat);
    }

    void pager_data()
    {
        QTest::addColumn<int>("participants");
        QTest::addColumn<int>("storedPage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("onPage");
        // An empty meeting still counts as one page, so the text never reads 1 / 0 and neither
        // arrow is active.
        QTest::newRow("nobody: one page") << 0 << 0 << "1 / 1" << false << false << 0;
        QTest::newRow("nine fit one page") << 9 << 0 << "1 / 1" << false << false << 9;
        QTest::newRow("ten, first page") << 10 << 0 << "1 / 2" << false << true << 9;
        QTest::newRow("ten, last page") << 10 << 1 << "2 / 2" << true << false << 1;
        // The stored page counts from 0 and the text from 1. Page 5 of a two-page gallery is read
        // as the last page, which can happen when people leave while a later page is open.
        QTest::newRow("a page past the end shows the last") << 10 << 5 << "2 / 2" << true << false << 1;
        QTest::newRow("nineteen, middle page") << 19 << 1 << "2 / 3" << true << true << 9;
    }

    void pager()
    {
        QFETCH(int, participants);
        QFETCH(int, storedPage);
        QFETCH(QString, text);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        QFETCH(int, onPage);
        MeetingState state = withParticipants(participants);
        state.galleryPage = storedPage;
        const MeetingGalleryPager pager = MeetingSceneRules::pager(state);
        QCOMPARE(pager.text, text);
        QCOMPARE(pager.canGoBack, back);
        QCOMPARE(pager.canGoForward, forward);
        // The list of people is asked of the state and not of the pager, so both have to limit the
        // page in the same way; otherwise the text could say 2 / 2 above an empty stage.
        QCOMPARE(state.galleryPageParticipants().size(), onPage);
    }

    void featuredParticipant_data()
    {
        QTest::addColumn<int>("pinned");
        QTest::addColumn<int>("spotlighted");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("featured");
        // The rows go up the order of precedence: first participant, active speaker, pin,
        // spotlight. Each later row keeps the weaker marks set, so it shows which one wins.
        QTest::newRow("nobody marked: the first") << -1 << -1 << ""
                                                  << "0";
        QTest::newRow("the active speaker") << -1 << -1 << "2"
                                            << "2";
        QTest::newRow("pinned over the speaker") << 1 << -1 << "2"
                                                 << "1";
        QTest::newRow("spotlight over pin and speaker") << 1 << 3 << "2"
                                                        << "3";
    }

    void featuredParticipant()
    {
        QFETCH(int, pinned);
        QFETCH(int, spotlighted);
        QFETCH(QString, speaker);
        QFETCH(QString, featured);
        // Four people, because the table marks indexes up to 3.
        MeetingState state = withParticipants(4);
        if (pinned >= 0)
            state.participants[pinned].pinned = true;
        if (spotlighted >= 0)
            state.participants[spotlighted].spotlighted = true;
        // A row without a speaker leaves the state's own default in place instead of writing an
        // empty id.
        if (!speaker.isEmpty())
            state.activeSpeakerId = speaker;
        QCOMPARE(MeetingSceneRules::featuredId(state), featured);
        // With nobody in the meeting there is no one to feature, and the id comes back empty.
        QCOMPARE(MeetingSceneRules::featuredId(MeetingState{}), QString());
    }

    void toolbarFit_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<double>("labelWidth");
        // One pixel below the limit the labels are hidden, yet the width is still reported as 56,
        // the smallest size.
        QTest::newRow("demo 1031") << false << false << 1031.0 << false << 56.0;
        QTest::newRow("demo 1032") << false << false << 1032.0 << true << 56.0;
        // The label width moves in steps, 56, 76, 84, 88, 96. In a demonstration each pixel of
        // label costs 11 of toolbar, so going from 56 to 76 takes 220: 1032 + 220 = 1252, and at
        // 1251 it is still 56.
        QTest::newRow("demo 1251") << false << false << 1251.0 << true << 56.0;
        QTest::newRow("demo 1252") << false << false << 1252.0 << true << 76.0;
        QTest::newRow("demo 1340") << false << false << 1340.0 << true << 84.0;
        QTest::newRow("demo 1384") << false << false << 1384.0 << true << 88.0;
        QTest::newRow("demo 1471") << false << false << 1471.0 << true << 88.0;
        QTest::newRow("demo 1472") << false << false << 1472.0 << true << 96.0;
        // A live meeting with a channel needs less room: 8 pixels of toolbar per pixel of label,
        // so 96 is reached at 840 + 8 · 40 = 1160.
        QTest::newRow("live with channel 839") << true << true << 839.0 << false << 56.0;
        QTest::newRow("live with channel 840") << true << true << 840.0 << true << 56.0;
        QTest::newRow("live with channel 1160") << true << true << 1160.0 << true << 96.0;
        // Without a channel the cost falls to 7 per pixel: 776 + 7 · 20 = 916 for 76, and 776 + 7
        // · 40 = 1056 for 96.
        QTest::newRow("live without channel 775") << true << false << 775.0 << false << 56.0;
        QTest::newRow("live without channel 776") << true << false << 776.0 << true << 56.0;
        QTest::newRow("live without channel 916") << true << false << 916.0 << true << 76.0;
        QTest::newRow("live without channel 1056") << true << false << 1056.0 << true << 96.0;
    }

    void toolbarFit()
    {
        QFETCH(bool, live);
        QFETCH(bool, channel);
        QFETCH(double, width);
        QFETCH(bool, labels);
        QFETCH(double, labelWidth);
        MeetingState state;
        state.live = live;
        if (channel)
            state.channelId = QStringLiteral("c1");
        const MeetingToolbarFit fit = MeetingSceneRules::toolbarFit(state, width);
        QCOMPARE(fit.labelsFit, labels);
        QCOMPARE(fit.labelWidth, labelWidth);
    }

    void mediaButtons_data()
    {
        QTest::addColumn<bool>("applies");
        QTest::addColumn<bool>("rightOn"); // the organiser's right for all three media
        QTest::addColumn<bool>("on"); // camera and microphone on
        QTest::addColumn<bool>("forceMuted");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("cameraTip");
        QTest::addColumn<bool>("mic");
        QTest::addColumn<bool>("micOff");
        QTest::addColumn<QString>("micTip");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("shareTip");
        const QString cams = QStringLiteral("The organizer turned off participants' cameras.");
        const QString mics = QStringLiteral("The organizer turned off participants' microphones.");
        const QString screens = QStringLiteral("The organizer turned off screen sharing for participants.");
        const QString moderator = QStringLiteral("Muted by a moderator: only a moderator can unmute you.");
        // Rights that do not apply to the member are ignored, so the buttons stay enabled with
        // their usual texts although every right is off.
        QTest::newRow("rights off but not applied") << false << false << false << false << false << true
                                                    << "Turn camera on" << true << true << "Unmute" << true << "Share";
        QTest::newRow("rights on, media on") << true << true << true << false << false << true << "Turn camera off"
                                             << true << false << "Mute" << true << "Share";
        // A disabled button explains itself: its tooltip gives the organizer's reason in place of
        // the action.
        QTest::newRow("rights off, media off")
            << true << false << false << false << false << false << cams << false << true << mics << false << screens;
        // A missing right blocks turning a medium on, not off. Someone whose camera is running can
        // still stop it, and its tooltip keeps naming the action.
        QTest::newRow("rights off, media on: can turn off")
            << true << false << true << false << false << true << "Turn camera off" << true << false << "Mute" << false
            << screens;
        // The moderator's mute wins over both the right and the member's own state: the microphone
        // is shown off although micOn is true, and its reason replaces the usual tooltip. The
        // camera is untouched.
        QTest::newRow("muted by a moderator despite the right")
            << true << true << true << true << false << true << "Turn camera off" << false << true << moderator << true
            << "Share";
        // The right to share is off, but the share button stays enabled while sharing runs, so the
        // member is not stuck presenting.
        QTest::newRow("sharing can always stop") << true << false << false << false << true << false << cams << false
                                                 << true << mics << true << "Stop sharing";
    }

    void mediaButtons()
    {
        QFETCH(bool, applies);
        QFETCH(bool, rightOn);
        QFETCH(bool, on);
        QFETCH(bool, forceMuted);
        QFETCH(bool, sharing);
        MeetingState state;
        state.rightsApplyToMe = applies;
        // One column drives the first three rights together; the fourth is held at true in every
        // row, so this table does not cover it.
        state.attendeeRights = AttendeeRights{rightOn, rightOn, rightOn, true};
        state.cameraOn = on;
        state.micOn = on;
        state.forceMuted = forceMuted;
        state.sharing = sharing;
        const MeetingMediaButtons buttons = MeetingMediaButtons::of(language(false), state);
        // QTEST compares with the column of that name directly, which saves a QFETCH; a misspelt
        // name is found only when the test runs.
        QTEST(buttons.cameraEnabled, "camera");
        QTEST(buttons.cameraTooltip, "cameraTip");
        QTEST(buttons.micEnabled, "mic");
        QTEST(buttons.micShownOff, "micOff");
        QTEST(buttons.micTooltip, "micTip");
        QTEST(buttons.shareEnabled, "share");
        QTEST(buttons.shareTooltip, "shareTip");
        // The label follows the sharing state alone. When the right is missing it still reads
        // Share, and only the tooltip carries the reason.
        QCOMPARE(buttons.shareLabel, sharing ? QStringLiteral("Stop sharing") : QStringLiteral("Share"));
    }

    void mediaButtonsInFrench()
    {
        // The rest of the state keeps its defaults, so the camera is off and no right is applied;
        // its tooltip therefore offers to turn it on.
        MeetingState state;
        state.forceMuted = true;
        state.sharing = true;
        const MeetingMediaButtons buttons = MeetingMediaButtons::of(language(true), state);
        QCOMPARE(
            buttons.micTooltip, QStringLiteral("Micro coupé par un modérateur : seul un modérateur peut le rouvrir."));
        QCOMPARE(buttons.shareLabel, QStringLiteral("Arrêter le partage"));
        QCOMPARE(buttons.cameraTooltip, QStringLiteral("Activer la caméra"));
    }

    void moreMenuByRole_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("moderator");
        QTest::addColumn<bool>("recordingAllowed");
        QTest::addColumn<bool>("channel");
        // captions, recording, consent, ask, recordings, breakout, entry policy, host controls, lock, end
        QTest::addColumn<QList<bool>>("shown");
        using L = QList<bool>;
        // A demonstration offers captions, recording and ending even to someone who is not a
        // moderator; the entries for consent, stored recordings and host control stay hidden.
        QTest::newRow("demo") << false << false << false << false
                              << L{true, true, false, false, false, false, false, false, false, true};
        QTest::newRow("live attendee") << true << false << false << true
                                       << L{false, false, true, false, true, false, false, false, false, false};
        // Compared with the row above, only the recording entry changes: the permission to record
        // opens that entry and no moderator's entry with it.
        QTest::newRow("live attendee allowed to record")
            << true << false << true << true << L{false, true, true, false, true, false, false, false, false, false};
        // The recording permission is off here, so the role alone is enough to show the recording
        // entry. Captions stay hidden, as in the other live rows.
        QTest::newRow("live moderator with channel")
            << true << true << false << true << L{false, true, true, true, true, true, true, true, true, true};
        // Without a channel a moderator loses two entries, breakout and entry policy; the others
        // do not depend on it.
        QTest::newRow("live moderator without channel")
            << true << true << false << false << L{false, true, true, true, true, false, false, true, true, true};
    }

    void moreMenuByRole()
    {
        QFETCH(bool, live);
        QFETCH(bool, moderator);
        QFETCH(bool, recordingAllowed);
        QFETCH(bool, channel);
        QFETCH(QList<bool>, shown);
        MeetingState state;
        state.live = live;
        state.moderator = moderator;
        state.recordingAllowed = recordingAllowed;
        if (channel)
            state.channelId = QStringLiteral("c1");
        // Passed without a language, because this test reads only which entries are shown; the
        // texts have their own test below.
        const MeetingMoreMenu menu = MeetingSceneRules::moreMenu(nullptr, state, false);
        // The order must match the one listed above the shown column, since the comparison is by
        // position only.
        const QList<bool> entries{menu.captions, menu.recordingEntry, menu.consent, menu.requestConsent,
            menu.recordings, menu.breakout, menu.entryPolicy, menu.hostControls, menu.lock, menu.end};
        QCOMPARE(entries, shown);
    }

    void moreMenuTexts_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("recordingText");
        QTest::addColumn<QString>("lockText");
        QTest::addColumn<QString>("fullScreenText");
        QTest::newRow("idle") << false << false << false << false << false << "Start recording"
                              << "Lock the meeting"
                              << "Full screen";
        // Each text names what a press would do, not the present state: a running recording offers
        // to stop, a locked meeting to unlock.
        QTest::newRow("recording") << false << true << false << true << true << "Stop recording"
                                   << "Unlock the meeting"
                                   << "Exit full screen";
        // A paused recording is given as paused with the recording flag off, and that pair selects
        // Resume instead of Start.
        QTest::newRow("paused") << false << false << true << false << false << "Resume recording"
                                << "Lock the meeting"
                                << "Full screen";
        QTest::newRow("fr idle") << true << false << false << false << false << "Démarrer l'enregistrement"
                                 << "Verrouiller la réunion"
                                 << "Plein écran";
        QTest::newRow("fr paused, locked") << true << false << true << true << true << "Reprendre l'enregistrement"
                                           << "Déverrouiller la réunion"
                                           << "Quitter le plein écran";
    }

    void moreMenuTexts()
    {
        QFETCH(bool, french);
        QFETCH(bool, recording);
        QFETCH(bool, paused);
        QFETCH(bool, locked);
        QFETCH(bool, fullScreen);
        MeetingState state;
        state.recording = recording;
        state.recordingPaused = paused;
        state.locked = locked;
        const MeetingMoreMenu menu = MeetingMoreMenu::of(language(french), state, fullScreen, {});
        QTEST(menu.recordingText, "recordingText");
        QTEST(menu.lockText, "lockText");
        QTEST(menu.fullScreenText, "fullScreenText");
    }

    void bannersByState()
    {
        const AppL10n &en = language(false);
        // One state is changed step by step through the whole test, so each block starts from what
        // the earlier ones left; moving a block means setting its fields again.
        MeetingState state;
        state.live = true;
        state.connection = MeetingConnection::connected;
        // Two results built from the same input must be equal, which shows that the comparison
        // goes by content.
        QCOMPARE(MeetingBanners::of(en, state, false), MeetingBanners::of(en, state, false));
        MeetingBanners none = MeetingBanners::of(en, state, false);
        QVERIFY(!none.ended && !none.connection && !none.realtimeLost && !none.weakConnection && !none.sharing
            && !none.presenter && !none.consent && !none.captions);

        // Connecting, and a failure without a known cause, read the same.
        state.connection = MeetingConnection::connecting;
        QCOMPARE(MeetingBanners::of(en, state, false).connectionText, QStringLiteral("Connecting to the meeting…"));
        state.connection = MeetingConnection::failed;
        MeetingBanners failed = MeetingBanners::of(en, state, false);
        QVERIFY(failed.connection);
        QCOMPARE(failed.connectionText, QStringLiteral("Connecting to the meeting…"));
        // Without a known cause no retry is offered, even though the connection has failed.
        QVERIFY(!failed.connectionRetry);
        state.connectionFailure = MeetingConnectionFailure::unavailable;
        failed = MeetingBanners::of(en, state, false);
        // The text and the retry flag are compared with the shared helper functions, so this test
        // checks that the banner uses them and leaves their wording out.
        QCOMPARE(failed.connectionText, meetingConnectionMessage(en, MeetingConnectionFailure::unavailable));
        QCOMPARE(failed.connectionRetry, meetingConnectionRetryable(MeetingConnectionFailure::unavailable));
        state.connectionFailure = MeetingConnectionFailure::locked;
        QCOMPARE(MeetingBanners::of(en, state, false).connectionRetry,
            meetingConnectionRetryable(MeetingConnectionFailure::locked));

        // Ended: the connection banner goes, the ended one stays, removed or not.
        state.endedByService = true;
        MeetingBanners ended = MeetingBanners::of(en, state, false);
        // The connection is still set to failed at this point, so this shows that the ended banner
        // suppresses the connection one.
        QVERIFY(ended.ended && !ended.connection);
        QCOMPARE(ended.endedText, QStringLiteral("The meeting has ended."));
        // Both flags are set now, and the text about the removal takes the place of the general
        // one.
        state.removedByModerator = true;
        QCOMPARE(MeetingBanners::of(language(true), state, false).endedText,
            QStringLiteral("Un organisateur vous a retiré de la réunion."));
        // Puts the meeting back to running and connected, so that the ended and failed cases do
        // not cover the banners tested next.
        state.endedByService = false;
        state.connection = MeetingConnection::connected;

        // The loss of realtime comes in as the third argument and is not a field of the state.
        QVERIFY(MeetingBanners::of(en, state, true).realtimeLost);
        state.weakConnection = true;
        QVERIFY(MeetingBanners::of(en, state, false).weakConnection);

        // A presenter: announced in a live meeting unless the member shares.
        MeetingParticipant presenter = participant(QStringLiteral("p"));
        presenter.person.name = QStringLiteral("Grace Hopper");
        presenter.screenSharing = true;
        state.participants << presenter;
        MeetingBanners presenting = MeetingBanners::of(en, state, false);
        QVERIFY(presenting.presenter);
        QCOMPARE(presenting.presenterText, QStringLiteral("Grace Hopper is sharing their screen"));
        state.participants[0].person.name.clear();
        QCOMPARE(MeetingBanners::of(language(true), state, false).presenterText,
            QStringLiteral("Utilisateur inconnu partage son écran"));
        // The other presenter is still in the list; the member's own sharing banner takes
        // precedence over theirs.
        state.sharing = true;
        presenting = MeetingBanners::of(en, state, false);
        QVERIFY(presenting.sharing && !presenting.presenter);
        state.sharing = false;
        // The same presenter is announced only in a live meeting.
        state.live = false;
        QVERIFY(!MeetingBanners::of(en, state, false).presenter);

        // Consent: live, asked for, not yet given. Captions: demo only.
        state.consentRequested = true;
        // The request alone is not enough: the meeting is still a demonstration here and turns
        // live in the next step.
        QVERIFY(!MeetingBanners::of(en, state, false).consent);
        state.live = true;
        QVERIFY(MeetingBanners::of(en, state, false).consent);
        state.recordingConsentGiven = true;
        QVERIFY(!MeetingBanners::of(en, state, false).consent);
        state.captionsOn = true;
        // Captions are on but the meeting is live, so no banner appears; the same state in a
        // demonstration shows it.
        QVERIFY(!MeetingBanners::of(en, state, false).captions);
        state.live = false;
        QVERIFY(MeetingBanners::of(en, state, false).captions);
    }

    void recordingNotices_data()
    {
        QTest::addColumn<RecordingOutcome>("outcome");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        QTest::newRow("started") << RecordingOutcome::demarre << "This meeting is being recorded"
                                 << "Cette réunion est enregistrée";
        QTest::newRow("resumed") << RecordingOutcome::repris << "Recording resumed"
                                 << "Enregistrement repris";
        QTest::newRow("paused") << RecordingOutcome::enPause << "Recording paused — it will resume where it stopped"
                                << "Enregistrement en pause — il reprendra là où il s'est arrêté";
        // An empty notice means that nothing is announced; the scene test below stops a recording
        // and expects no text.
        QTest::newRow("stopped in a demo") << RecordingOutcome::arrete << ""
                                           << "";
        QTest::newRow("consent missing") << RecordingOutcome::consentementRequis
                                         << "Recording is waiting for every participant to allow it."
                                         << "L'enregistrement attend l'autorisation de tous les participants.";
        QTest::newRow("already running") << RecordingOutcome::dejaEnCours << "A recording is already in progress."
                                         << "Un enregistrement est déjà en cours.";
        QTest::newRow("refused") << RecordingOutcome::refus << "Recording could not be started."
                                 << "L'enregistrement n'a pas pu démarrer.";
    }

    void recordingNotices()
    {
        // Each row is checked in both languages, so a translation missing on one side fails under
        // the name of its outcome.
        QFETCH(RecordingOutcome, outcome);
        QTEST(recordingNotice(language(false), outcome), "english");
        QTEST(recordingNotice(language(true), outcome), "french");
    }

    void countedNotices()
    {
        const AppL10n &en = language(false);
        const AppL10n &fr = language(true);
        // Zero has a sentence of its own instead of a count, in both languages.
        QCOMPARE(mutedNotice(en, 0), QStringLiteral("No open microphone to mute."));
        QCOMPARE(mutedNotice(fr, 0), QStringLiteral("Aucun micro ouvert à couper."));
        QCOMPARE(mutedNotice(en, 1), QStringLiteral("1 microphone muted"));
        QCOMPARE(mutedNotice(fr, 3), QStringLiteral("3 micros coupés"));
        QCOMPARE(lobbyNotice(en, 1), QStringLiteral("1 person waiting"));
        // In French the verb changes with the count as well as the noun: une personne attend, deux
        // personnes attendent.
        QCOMPARE(lobbyNotice(fr, 1), QStringLiteral("1 personne attend"));
        QCOMPARE(lobbyNotice(en, 2), QStringLiteral("2 people waiting"));
        QCOMPARE(lobbyNotice(fr, 2), QStringLiteral("2 personnes attendent"));
        // The first flag tells whether the change succeeded and the second which state was asked
        // for. When the first is false, the failure text is used.
        QCOMPARE(lockNotice(en, true, true), QStringLiteral("Meeting locked: no one else can join."));
        QCOMPARE(lockNotice(fr, true, false), QStringLiteral("Réunion déverrouillée."));
        QCOMPARE(lockNotice(en, false, true), QStringLiteral("Couldn't change the meeting lock."));
    }

    void lobbyArrivals()
    {
        MeetingState before;
        MeetingState after;
        after.lobby << Person{QStringLiteral("a"), QStringLiteral("A")};
        // The first arrival in an empty lobby already counts as growth.
        QVERIFY(InMeetingScene::lobbyGrew(before, after));
        before = after;
        after.lobby << Person{QStringLiteral("b"), QStringLiteral("B")};
        QVERIFY(InMeetingScene::lobbyGrew(before, after));
        // Someone leaving, or the same people again, announces nothing.
        QVERIFY(!InMeetingScene::lobbyGrew(after, before));
        QVERIFY(!InMeetingScene::lobbyGrew(after, after));
        // One left while another arrived: the newcomer counts.
        MeetingState swapped;
        // Both lobbies hold one person, a before and c after, so comparing sizes alone would miss
        // this arrival.
        swapped.lobby << Person{QStringLiteral("c"), QStringLiteral("C")};
        QVERIFY(InMeetingScene::lobbyGrew(before, swapped));
    }

    // The scene over a demonstration holder: one notice at a time, gone four seconds after the
    // last; the join once drawn, once; the demonstration's recording notices; and leaving (by
    // Leave or by ending the meeting) runs the exit once.
    void sceneOverADemoMeeting()
    {
        // The holder is declared before the scene, so it is destroyed after it and the scene's
        // pointer stays valid throughout.
        const auto holder = demoHolder();
        InMeetingScene scene;
        scene.setCubit(holder.get());
        scene.showNotice(QStringLiteral("first"));
        scene.showNotice(QStringLiteral("second"));
        // The second notice replaces the first instead of queuing behind it, and dismissing it
        // brings nothing back.
        QCOMPARE(scene.noticeText(), QStringLiteral("second"));
        scene.dismissNotice();
        QCOMPARE(scene.noticeText(), QString());
        scene.showNotice(QStringLiteral("third"));
        // The wait is set to twice the notice's four seconds; the usual five of QTRY_COMPARE would
        // leave a slow machine a margin of only one.
        QTRY_COMPARE_WITH_TIMEOUT(scene.noticeText(), QString(), 8000);

        // Drawing the scene triggers the join, and the state is read at once, so joining a
        // demonstration must finish within the call.
        scene.drawn();
        QVERIFY(holder->state().joined);
        const auto joinedAt = holder->joinedAt();
        scene.drawn();
        // A second drawing must not join again; the unchanged time of joining proves it.
        QCOMPARE(holder->joinedAt(), joinedAt);

        // A demonstration records locally: started is announced, stopped is not.
        scene.toggleRecording();
        // In the active language, which the notices take when the action starts.
        const AppL10n &active = LocaleChoice::instance().l10n();
        // The notice arrives after the call has returned, so it is awaited and not read at once.
        QTRY_COMPARE(scene.noticeText(), recordingNotice(active, RecordingOutcome::demarre));
        scene.dismissNotice();
        scene.toggleRecording();
        // Waiting for the recording flag to fall first makes sure that the stop has taken place
        // before the missing notice is checked.
        QTRY_VERIFY(!holder->state().recording);
        QCOMPARE(scene.noticeText(), QString());
        // Muting everyone in a demonstration mutes nobody.
        scene.reportMuted(0);
        QCOMPARE(scene.noticeText(), mutedNotice(active, 0));

        QStringList exits;
        // The scope is a shared instance and the function captures the local list by reference, so
        // it has to be taken out again before the list goes out of scope.
        CallWindowScope::instance().ouvrirLaRoute = [&exits](const QString &route) { exits << route; };
        QSignalSpy left(&scene, &InMeetingScene::left);
        scene.endMeeting();
        // Ending the meeting leads to the exit route by way of the event loop, so the route is
        // awaited; the signal is counted after that.
        QTRY_COMPARE(exits, QStringList{QStringLiteral("/calendar")});
        QCOMPARE(left.size(), 1);
        holder->leave();
        // Leaving a second time might queue more work; running the pending events gives it the
        // chance to appear before the counts are checked again.
        QCoreApplication::processEvents();
        QCOMPARE(left.size(), 1);
        QCOMPARE(exits.size(), 1);
        // Removes the function while the list it refers to still exists; a later exit would
        // otherwise write to a dead object.
        CallWindowScope::instance().ouvrirLaRoute = nullptr;
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << "App name"
                                   << "AN";
        // A single letter is returned alone, in upper case, without padding.
        QTest::newRow("one letter") << "x"
                                    << "X";
        // With one word, its first two letters are used instead of one letter from each of two
        // words.
        QTest::newRow("one word") << "studio"
                                  << "ST";
        QTest::newRow("only spaces") << "   "
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        // Only the first two words count; gamma is left out.
        QTest::newRow("three words") << "alpha beta gamma"
                                     << "AB";
        // Tabs, line breaks and repeated spaces separate words just as one space does, and white
        // space at the ends adds no empty word.
        QTest::newRow("runs of white space") << "  alpha \t\n beta  "
                                             << "AB";
        // Letters are recognized and put in upper case beyond ASCII: é gives É. The source must
        // stay in UTF-8 for this row to hold.
        QTest::newRow("accented") << "élan vital"
                                  << "ÉV";
        // What is not a letter is skipped, and so is a word without any.
        QTest::newRow("word in brackets") << "Polls (beta)"
                                          << "PB";
        // The word 2 has no letter and drops out, so studio is treated as a single word and gives
        // two letters, not one.
        QTest::newRow("one word after a number") << "2 studio"
                                                 << "ST";
        QTest::newRow("leading punctuation") << "#studio"
                                             << "ST";
        // Without a letter in the whole name there is a fallback to its own characters, so the
        // mark is not left blank.
        QTest::newRow("no letter at all") << "42"
                                          << "42";
    }

    void initials()
    {
        QFETCH(QString, name);
        QTEST(MeetingSceneRules::initialsOf(name), "initials");
    }
};

// As the class is declared in this .cpp file, its .moc include has to follow here; a renamed test
// file needs that line changed with it.
VESK_TEST_MAIN(TestMeetingSceneRules)
#include "tst_meeting_scene_rules.moc"
