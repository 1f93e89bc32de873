/*
 * Table-driven checks of plain computations: each input goes through one function and the result
 * is compared with a fixed string, list or set of flags. Qt Test runs the private slots, and where
 * a slot has a twin ending in _data it calls the twin first and then the slot once per row, so the
 * two must agree on column names and types. The slots share no state, so each can run alone or in
 * another order. The expected texts are written out in full, so a change of wording in either
 * language has to be made here too.
 */
#include "features/meeting/presentation/add_people_session.h"
#include "features/meeting/presentation/attendance_report.h"
#include "features/meeting/presentation/meeting_recordings.h"
#include "features/meeting/presentation/participants_panel_texts.h"
#include "l10n/app_l10n.h"
#include "test_main.h"

using namespace vesk;
using namespace vesk::meeting;

// What the meeting's dialogs compute without a screen: the lengths they write, the addresses
// read from the address field, the one message of an add-people run and the recordings'
// actions by status and role.
class TestMeetingDialogTexts : public QObject {
    Q_OBJECT

private slots:
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds"); // -1: none
        QTest::addColumn<QString>("attendance");
        QTest::addColumn<QString>("recording");
        // No value and zero differ for attendance, a dash against 00:00, while a recording shows
        // nothing for either.
        QTest::newRow("none") << qint64(-1) << QStringLiteral("—") << QString();
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00") << QString();
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("00:59") << QStringLiteral("0:59");
        QTest::newRow("125 s") << qint64(125) << QStringLiteral("02:05") << QStringLiteral("2:05");
        // From 3600 s the attendance text gains an unpadded hour field; the recording text has no
        // hours and lets its minutes run on. So 3725 s is 1·3600 + 2·60 + 5, or 1:02:05, on one
        // side and 62·60 + 5, or 62:05, on the other.
        QTest::newRow("one hour") << qint64(3600) << QStringLiteral("1:00:00") << QStringLiteral("60:00");
        QTest::newRow("3725 s") << qint64(3725) << QStringLiteral("1:02:05") << QStringLiteral("62:05");
        QTest::newRow("10 h 20 min 30 s") << qint64(37230) << QStringLiteral("10:20:30") << QStringLiteral("620:30");
    }

    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, attendance);
        QFETCH(QString, recording);
        // The column holds a plain qint64, so a negative number stands for no value; 0 stays a
        // real length of zero seconds.
        const std::optional<qint64> value = seconds < 0 ? std::nullopt : std::optional(seconds);
        QCOMPARE(AttendanceReport::durationText(value), attendance);
        QCOMPARE(MeetingRecordings::durationText(value), recording);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emails");
        // A comma, a semicolon and a line break each end an address, and white space around one is
        // dropped, so the semicolon followed by a line break yields no empty entry.
        QTest::newRow("three separators")
            << QStringLiteral(" a@x.io,b@x.io;\r\nc@x.io ") << QStringList{"a@x.io", "b@x.io", "c@x.io"};
        QTest::newRow("only separators") << QStringLiteral(" ,;\n ;") << QStringList();
        QTest::newRow("order and repeats kept")
            << QStringLiteral("b@x.io\na@x.io\nb@x.io") << QStringList{"b@x.io", "a@x.io", "b@x.io"};
    }

    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, emails);
        QCOMPARE(AddPeopleSession::emailsIn(text), emails);
    }

    void outcomeMessages_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("added");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<int>("fault"); // -1: none
        QTest::addColumn<QString>("message");
        const int none = -1;
        // A count of zero adds no part to the message, so two zeros without a fault give an empty
        // text.
        QTest::newRow("nothing to say") << false << 0 << qint64(0) << none << QString();
        QTest::newRow("people and invitations")
            << false << 2 << qint64(1) << none << QStringLiteral("2 people added · 1 invitation sent");
        QTest::newRow("mixed") << false << 1 << qint64(0) << int(MeetingInviteFault::forbidden)
                               << QStringLiteral("1 person added · Only a channel moderator can add people.");
        // The parts keep one order, people, invitations, refusal, joined by a middle dot. Each
        // count picks its own singular or plural: 1 personne, 4 invitations.
        QTest::newRow("mixed, French") << true << 1 << qint64(4) << int(MeetingInviteFault::unavailable)
                                       << QStringLiteral("1 personne ajoutée · 4 invitations envoyées · "
                                                         "Impossible d'ajouter cette personne.");
        QTest::newRow("too many addresses") << false << 0 << qint64(0) << int(MeetingInviteFault::tooLarge)
                                            << QStringLiteral("Too many addresses: at most 500 at a time.");
        QTest::newRow("too many addresses, French") << true << 0 << qint64(0) << int(MeetingInviteFault::tooLarge)
                                                    << QStringLiteral("Trop d'adresses : 500 au plus par envoi.");
        QTest::newRow("no valid address") << false << 0 << qint64(0) << int(MeetingInviteFault::noValidAddress)
                                          << QStringLiteral("No valid e-mail address.");
        QTest::newRow("no valid address, French") << true << 0 << qint64(0) << int(MeetingInviteFault::noValidAddress)
                                                  << QStringLiteral("Aucune adresse e-mail valide.");
        QTest::newRow("rate limited, French")
            << true << 0 << qint64(0) << int(MeetingInviteFault::rateLimited)
            << QStringLiteral("Trop d'invitations envoyées. Réessayez dans une minute.");
    }

    void outcomeMessages()
    {
        QFETCH(bool, french);
        QFETCH(int, added);
        QFETCH(qint64, sent);
        QFETCH(int, fault);
        QFETCH(QString, message);
        const AppL10nEn en;
        const AppL10nFr fr;
        // The fault travels as an int so that -1 can mean none; other values are cast back to the
        // enum they were made from.
        const std::optional<MeetingInviteFault> refusal
            = fault < 0 ? std::nullopt : std::optional(MeetingInviteFault(fault));
        // The conditional needs one type for both branches: casting fr to the base class lets en
        // convert to it as well.
        QCOMPARE(addPeopleNotice(french ? static_cast<const AppL10n &>(fr) : en, added, sent, refusal), message);
    }

    // Finished recordings get actions, and only from a moderator; share and store go once done.
    void recordingActions()
    {
        const QList<CallRecording> recordings{{QStringLiteral("ready"), QStringLiteral("READY"), 10, std::nullopt},
            {QStringLiteral("kept"), QStringLiteral("STORED"), 10, QStringLiteral("m-1")},
            {QStringLiteral("live"), QStringLiteral("RECORDING"), std::nullopt, std::nullopt},
            {QStringLiteral("failed"), QStringLiteral("FAILED"), std::nullopt, QStringLiteral("")}};
        const QList<RecordingRow> moderator = MeetingRecordings::rowsOf(recordings, true);
        // QCOMPARE leaves the slot when it fails, so this check keeps the indexes below from
        // running past the end of a shorter list.
        QCOMPARE(moderator.size(), 4);
        QVERIFY(moderator[0].actions && moderator[0].canShare && moderator[0].canStore);
        // The STORED recording still has actions, but sharing and storing are both closed and it
        // reads as shared.
        QVERIFY(moderator[1].actions && !moderator[1].canShare && !moderator[1].canStore && moderator[1].shared);
        QVERIFY(!moderator[2].actions && moderator[2].recordingNow);
        QVERIFY(!moderator[3].actions && !moderator[3].shared);
        // The same recordings without the moderator's role: even the READY one loses its actions.
        // The row's id is printed on failure, because the loop alone would not tell which row
        // broke the rule.
        for (const RecordingRow &row : MeetingRecordings::rowsOf(recordings, false))
            QVERIFY2(!row.actions && !row.canShare && !row.canStore, qPrintable(row.id));
    }
};

// Q_OBJECT is used in a .cpp file, so the .moc include that follows must stay and keep this file's
// base name; without it the class's meta-object code is not built in.
VESK_TEST_MAIN(TestMeetingDialogTexts)
#include "tst_meeting_dialog_texts.moc"
