// The signed-in user's state and the presence and do-not-disturb registries, with fake services.
#include "app/di/dnd_registry.h"
#include "app/di/presence_registry.h"
#include "app/session/session_cubit.h"
#include "await.h"
#include "core/api/api_failure.h"
#include "core/api/api_failure_text.h"
#include "core/auth/session.h"
#include "features/common/data/custom_status_repository.h"
#include "features/common/data/presence_repository.h"
#include "test_main.h"
#include "tokens.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>

using namespace vesk;

namespace {

// Suspends the calling coroutine until the timer's first timeout. The wait runs in the event loop,
// so a test that sets a latency must wait through QTRY_ or await() for the answer. The timer lives
// in the coroutine's frame and goes when it ends, so it does not fire a second time.
QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.start(ms);
    co_await timer;
}

// Records the calls it gets and answers them from its public fields, which a test may change
// between calls. Calls are recorded before a coroutine can suspend, so they can be read as soon as
// the call has been made.
class FakePresence : public PresenceRepository {
public:
    QList<PresenceStatus> declared;
    QList<QStringList> fetched;
    QHash<QString, PresenceStatus> answer;
    bool accepts = true;
    QList<bool> results; // one per declaration, taken when it starts; `accepts` once empty
    int heartbeats = 0;
    int latencyMs = 0;
    int answered = 0; // declarations whose answer came back

    QCoro::Task<QHash<QString, PresenceStatus>> fetchPresence(QStringList userIds) override
    {
        fetched << userIds;
        // Gives back the whole table, whatever ids were asked for. It is a copy, so the next fetch
        // answers the same until a test changes `answer`.
        co_return QHash<QString, PresenceStatus>(answer);
    }
    QCoro::Task<bool> declare(PresenceStatus status) override
    {
        declared << status;
        // The outcome is settled before the wait. With results {false, true}, Busy takes false and
        // Away takes true even while both are still waiting, and a later change of `accepts` does
        // not reach a declaration already under way.
        const bool result = results.isEmpty() ? accepts : results.takeFirst();
        if (latencyMs)
            co_await pause(latencyMs);
        // Counted after the latency, with no suspension between here and the answer: until this
        // grows, the caller is still waiting.
        ++answered;
        co_return result;
    }
    QCoro::Task<bool> heartbeat() override
    {
        ++heartbeats;
        co_return true;
    }
};

// Refuses by throwing ApiFailure, with a different kind for set() and clear(), so that a test can
// tell from the text shown which of the two requests failed.
class FakeCustomStatus : public CustomStatusRepository {
public:
    std::optional<CustomStatus> mine;
    QList<std::pair<QString, std::optional<QDateTime>>> sets;
    int clears = 0;
    bool refuse = false;

    QCoro::Task<std::optional<CustomStatus>> fetchFor(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<CustomStatus>> fetchMine() override { co_return std::optional<CustomStatus>(mine); }
    QCoro::Task<> set(QString text, std::optional<QDateTime> clearAfter) override
    {
        // Recorded before the refusal, so a refused message counts as a request too: a refusal and
        // its retry make two entries.
        sets.append({text, clearAfter});
        if (refuse)
            throw ApiFailure(ApiFailureKind::server);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        ++clears;
        if (refuse)
            throw ApiFailure(ApiFailureKind::network);
        co_return;
    }
};

// `accepts` answers both activer() and lever(), and `reads` counts fetches. Activating or lifting
// leaves `onService` as it is: a later fetch tells only what the test put there.
class FakeDnd : public DndRepository {
public:
    DndStatus onService;
    bool accepts = true;
    int reads = 0;
    QList<QDateTime> activations;

    QCoro::Task<DndStatus> fetch() override
    {
        ++reads;
        co_return DndStatus(onService);
    }
    QCoro::Task<bool> activer(QDateTime until) override
    {
        activations << until;
        co_return accepts;
    }
    QCoro::Task<bool> lever() override { co_return accepts; }
};

// A session state with an id and a name and the rest as sansRacine() gives it. The default id "me"
// is the one the presence answers in these tests are keyed by.
SessionState member(const QString &id = QStringLiteral("me"))
{
    SessionState state = SessionState::sansRacine();
    state.user.id = id;
    state.user.name = QStringLiteral("Ada");
    return state;
}

} // namespace

class TestSessionState : public QObject {
    Q_OBJECT

private slots:
    // Two cases of refusal: a single choice, which is taken back, and a refused choice already
    // replaced by a newer one, which must leave the newer one alone.
    void aRefusedPresenceFallsBackUnlessANewerChoiceWasMade()
    {
        FakePresence service;
        PresenceRegistry registry(service, nullptr);
        SessionCubit cubit(member(), &registry, nullptr);

        cubit.setPresence(int(PresenceStatus::Offline));
        QCOMPARE(service.declared.size(), 0); // already offline: nothing sent

        service.accepts = false;
        // The delay keeps the refusal from coming back before the next check, which needs to see
        // Busy while its request is still open.
        service.latencyMs = 20;
        cubit.setPresenceStatus(PresenceStatus::Busy);
        QCOMPARE(cubit.state().user.presence, PresenceStatus::Busy); // shown at once
        QTRY_COMPARE(cubit.state().user.presence, PresenceStatus::Offline);

        // Busy is refused, but away was chosen before the refusal came back: away stays.
        service.results = {false, true};
        cubit.setPresenceStatus(PresenceStatus::Busy);
        // Chosen while Busy is still waiting for its answer, so two declarations overlap. Falling
        // back to the presence before Busy when the refusal arrives would wipe out this choice.
        cubit.setPresenceStatus(PresenceStatus::Away);
        // One answer from the first part and two from this one. Waiting for Away itself would
        // prove nothing, since it is shown before either answer is back.
        QTRY_COMPARE(service.answered, 3); // both answers are back
        QCOMPARE(cubit.state().user.presence, PresenceStatus::Away);
        QCOMPARE(service.declared.size(), 3);
    }

    // Once the member is known, the session shows the presence the service knows of them, as
    // their avatars do; a choice on its way is not overwritten by what was known before it.
    void followsTheMembersKnownPresence()
    {
        FakePresence service;
        service.answer = {{QStringLiteral("me"), PresenceStatus::Available}};
        PresenceRegistry registry(service, nullptr);
        SessionCubit cubit(member(), &registry, nullptr);
        QCOMPARE(cubit.state().user.presence, PresenceStatus::Offline);
        Person me;
        me.id = QStringLiteral("me");
        me.name = QStringLiteral("Ada");
        // Identifying the member is what brings in the known presence: the Available awaited below
        // is set in the service's answer, not on the Person handed over here.
        cubit.identifier(me);
        QTRY_COMPARE(cubit.state().user.presence, PresenceStatus::Available);

        // Holds the declaration open for 30 ms while the refreshes, which the fake answers without
        // delay, come in during it.
        service.latencyMs = 30;
        cubit.setPresenceStatus(PresenceStatus::Busy);
        vesk::test::await(registry.refresh({QStringLiteral("me")}));
        service.answer = {{QStringLiteral("me"), PresenceStatus::Away}};
        // The first refresh repeats what was known, Available; this one brings a real change,
        // Away. Neither may replace Busy while its declaration is unanswered.
        vesk::test::await(registry.refresh({QStringLiteral("me")}));
        QCOMPARE(cubit.state().user.presence, PresenceStatus::Busy);
        // From here the choice is no longer on its way, so the next change the registry learns may
        // be shown again.
        QTRY_COMPARE(service.answered, 1);
        // Known afterwards (set elsewhere): shown.
        service.answer = {{QStringLiteral("me"), PresenceStatus::DoNotDisturb}};
        vesk::test::await(registry.refresh({QStringLiteral("me")}));
        QCOMPARE(cubit.state().user.presence, PresenceStatus::DoNotDisturb);
    }

    // Covers the three things a text can lead to: a blank one with nothing set sends no request, a
    // real one is trimmed and sent, and a blank one over a set message clears it.
    void statusMessagesShowAtOnceAndGoToTheService()
    {
        FakeCustomStatus service;
        SessionCubit cubit(member(), nullptr, &service);
        cubit.setStatusMessage(QStringLiteral("   "), StatusExpiry::Today);
        QCOMPARE(service.clears, 0); // nothing was set, nothing to clear

        cubit.setStatusMessage(QStringLiteral("  In a workshop "), StatusExpiry::OneHour);
        QCOMPARE(cubit.state().statusMessage, QStringLiteral("In a workshop"));
        QCOMPARE(cubit.state().statusExpiry, StatusExpiry::OneHour);
        // The service gets the trimmed text, the same as is shown, not the text as typed.
        QTRY_COMPARE(service.sets.size(), 1);
        QCOMPARE(service.sets.first().first, QStringLiteral("In a workshop"));
        // Only the presence of an end time is checked, since its value depends on the clock at the
        // moment of the call; expiryEndTimes checks the values with a fixed time.
        QVERIFY(service.sets.first().second);

        cubit.setStatusMessage(QStringLiteral(" "), StatusExpiry::Today);
        QVERIFY(!cubit.state().hasStatusMessage());
        // The choice passed with the blank text, Today, is dropped: without a message the expiry
        // goes back to Never.
        QCOMPARE(cubit.state().statusExpiry, StatusExpiry::Never);
        QTRY_COMPARE(service.clears, 1);
    }

    // A message the service did not take stays shown, marked, until a save goes through.
    void aRefusedStatusMessageIsMarkedUntilSaved()
    {
        FakeCustomStatus service;
        service.refuse = true;
        SessionCubit cubit(member(), nullptr, &service);
        cubit.setStatusMessage(QStringLiteral("Travelling"), StatusExpiry::FourHours);
        QCOMPARE(cubit.state().statusMessage, QStringLiteral("Travelling"));
        // The message was shown before the refusal came back; the mark is added afterwards and the
        // text below must still be the same.
        QTRY_VERIFY(cubit.state().statusSaveFailed);
        QCOMPARE(cubit.state().statusMessage, QStringLiteral("Travelling"));
        // Why, in the member's language, as every refused request is told.
        QCOMPARE(cubit.state().statusSaveFailureText(false), apiFailureText(ApiFailureKind::server, false));
        QCOMPARE(cubit.state().statusSaveFailureText(true), apiFailureText(ApiFailureKind::server, true));

        service.refuse = false;
        // Takes no text: the retry sends again the message kept in the state, which is why a
        // refusal must not remove it. The mark goes as soon as the retry starts, before its
        // answer.
        cubit.retryStatusMessage();
        QVERIFY(!cubit.state().statusSaveFailed);
        // Two, because the fake also recorded the refused first attempt.
        QTRY_COMPARE(service.sets.size(), 2);
        QCOMPARE(service.sets.last().first, QStringLiteral("Travelling"));
        // Waits for the retry to end before looking at the mark again; checked earlier, it could
        // still be unset only because no answer had come.
        QTRY_VERIFY(!cubit.state().statusSaving);
        QVERIFY(!cubit.state().statusSaveFailed);
        QCOMPARE(cubit.state().statusSaveFailureText(false), QString());

        // A refused clear is marked too, with its own reason; a sign-out forgets the mark.
        service.refuse = true;
        cubit.clearStatusMessage();
        QTRY_VERIFY(cubit.state().statusSaveFailed);
        // The fake's clear() throws the network kind where its set() threw the server kind, so
        // this shows that the reason belongs to the latest failure.
        QCOMPARE(cubit.state().statusSaveFailureText(false), apiFailureText(ApiFailureKind::network, false));
        cubit.oublier();
        QVERIFY(!cubit.state().statusSaveFailed);
        QCOMPARE(cubit.state().statusSaveFailureText(false), QString());
    }

    // The current time is a column, so the rows do not depend on the day the test runs. An end is
    // the first moment after the period: "today" on the 16th ends at 00:00 on the 17th.
    void expiryEndTimes_data()
    {
        QTest::addColumn<int>("expiry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("end");
        const QDateTime wednesday(QDate(2026, 12, 16), QTime(15, 0));
        QTest::newRow("today at 15:00") << int(StatusExpiry::Today) << wednesday
                                        << QDateTime(QDate(2026, 12, 17), QTime(0, 0));
        QTest::newRow("this week on a Wednesday")
            << int(StatusExpiry::ThisWeek) << wednesday << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
        // On a Monday the week ends seven days later, on the 21st, and not at the midnight that
        // began the same day.
        QTest::newRow("this week on a Monday")
            << int(StatusExpiry::ThisWeek) << QDateTime(QDate(2026, 12, 14), QTime(9, 0))
            << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
        // Sunday is the last day of the week: from 09:00 on the 20th the end is only 15 hours
        // away, at the same Monday midnight as for the other two rows.
        QTest::newRow("this week on a Sunday")
            << int(StatusExpiry::ThisWeek) << QDateTime(QDate(2026, 12, 20), QTime(9, 0))
            << QDateTime(QDate(2026, 12, 21), QTime(0, 0));
        // A length rather than a calendar limit: 14400 s after 15:00 is 19:00.
        QTest::newRow("four hours") << int(StatusExpiry::FourHours) << wednesday << wednesday.addSecs(14400);
    }

    void expiryEndTimes()
    {
        QFETCH(int, expiry);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, end);
        QCOMPARE(StatusExpiry::echeance(StatusExpiry::Value(expiry), now), end);
    }

    // A stored end time is shown as the choice whose end is nearest to it, at any time of day.
    void nearestChoice_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<int>("choice");
        // From 15:00 the choices end at 16:00 (one hour), 19:00 (four hours) and midnight (today),
        // far enough apart for the rows that use this time to have one clear answer.
        const QDateTime afternoon(QDate(2026, 12, 16), QTime(15, 0));
        const QDateTime lateEvening(QDate(2026, 12, 16), QTime(23, 15));
        QTest::newRow("50 minutes in the afternoon")
            << afternoon << std::optional(afternoon.addSecs(50 * 60)) << int(StatusExpiry::OneHour);
        // The end is 00:05. One hour from 23:15 ends at 00:15, ten minutes off; today ends at
        // 00:00, five minutes off, and wins.
        QTest::newRow("50 minutes late in the evening: midnight is nearer")
            << lateEvening << std::optional(lateEvening.addSecs(50 * 60)) << int(StatusExpiry::Today);
        // 230 minutes after 15:00 is 18:50, ten minutes from the end of four hours and nearly
        // three hours from that of one hour.
        QTest::newRow("3 h 50") << afternoon << std::optional(afternoon.addSecs(230 * 60))
                                << int(StatusExpiry::FourHours);
        // At 23:00 one hour and today both end at exactly 00:00, so the distance is zero for each
        // and only the order of the choices decides.
        QTest::newRow("a tie goes to the earlier choice")
            << QDateTime(QDate(2026, 12, 16), QTime(23, 0))
            << std::optional(QDateTime(QDate(2026, 12, 17), QTime(0, 0))) << int(StatusExpiry::OneHour);
        QTest::newRow("no end") << afternoon << std::optional<QDateTime>() << int(StatusExpiry::Never);
    }

    void nearestChoice()
    {
        QFETCH(QDateTime, now);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(int, choice);
        QCOMPARE(int(StatusExpiry::depuis(end, now)), choice);
    }

    void restoresTheStoredStatusWithTheNearestExpiry()
    {
        FakeCustomStatus service;
        // Exactly the end of "one hour", whatever the time of day (see nearestChoice for the rest).
        service.mine
            = CustomStatus{QStringLiteral("Travelling"), std::nullopt, QDateTime::currentDateTime().addSecs(60 * 60)};
        SessionCubit cubit(member(), nullptr, &service);
        // Restoring is a step of its own that the caller starts; the cubit's constructor takes the
        // service but the stored status is looked for here.
        vesk::test::await(cubit.restaurerStatutPersonnalise());
        QCOMPARE(cubit.state().statusMessage, QStringLiteral("Travelling"));
        QCOMPARE(cubit.state().statusExpiry, StatusExpiry::OneHour);

        // It never overwrites a message the user already set.
        SessionCubit busy(member(), nullptr, &service);
        // The user's message is set before the restore, whose answer then holds "Travelling" and
        // must be ignored.
        busy.setStatusMessage(QStringLiteral("Mine"), StatusExpiry::Never);
        vesk::test::await(busy.restaurerStatutPersonnalise());
        QCOMPARE(busy.state().statusMessage, QStringLiteral("Mine"));

        // A stored status without an end time reads back as Never, not as the nearest of the timed
        // choices.
        service.mine->clearAfter.reset();
        SessionCubit endless(member(), nullptr, &service);
        vesk::test::await(endless.restaurerStatutPersonnalise());
        QCOMPARE(endless.state().statusExpiry, StatusExpiry::Never);
    }

    // The directory's entry fills in what is missing, here the address, but its blank name and its
    // presence give way to the name and the presence the session already has.
    void identifiesTheUserWithoutLosingWhatIsKnown()
    {
        SessionCubit cubit(member(), nullptr, nullptr);
        cubit.setPresenceStatus(PresenceStatus::Busy);
        Person fromDirectory;
        fromDirectory.id = QStringLiteral("me");
        fromDirectory.name = QStringLiteral("  ");
        fromDirectory.presence = PresenceStatus::Available;
        fromDirectory.email = QStringLiteral("ada@vesk.test");
        cubit.identifier(fromDirectory);
        QCOMPARE(cubit.state().user.name, QStringLiteral("Ada"));
        QCOMPARE(cubit.state().user.presence, PresenceStatus::Busy);
        QCOMPARE(cubit.state().email(), QStringLiteral("ada@vesk.test"));
        QVERIFY(cubit.state().user.isMe);
    }

    // An empty session gives the same state as sansRacine(). With a token, `sub` becomes the id
    // and `name` the trimmed name, " Ada " becoming "Ada".
    void startsFromTheSession()
    {
        Session session;
        QCOMPARE(SessionState::deSession(session), SessionState::sansRacine());
        const QString named = vesk::test::makeToken({{"sub", "u1"}, {"name", " Ada "}});
        QVERIFY(session.open(named));
        QCOMPARE(SessionState::deSession(session).user.id, QStringLiteral("u1"));
        QCOMPARE(SessionState::deSession(session).user.name, QStringLiteral("Ada"));
        QVERIFY(session.open(vesk::test::memberToken(QStringLiteral("u1"), -5)));
        // open() accepted the token made with -5, yet the state is that of nobody signed in:
        // having a token is not enough for deSession() to name a user.
        QCOMPARE(SessionState::deSession(session), SessionState::sansRacine());
        QCOMPARE(SessionState::sansRacine().email(), QString()); // never a made-up address
    }

    void presenceRegistryWatchesAndTellsOnlyOnChange()
    {
        FakePresence service;
        service.answer = {{QStringLiteral("ada"), PresenceStatus::Busy}};
        PresenceRegistry registry(service, nullptr);
        QSignalSpy changes(&registry, &PresenceRegistry::changed);

        vesk::test::await(registry.watch({QString(), QStringLiteral("ada")}));
        // The empty id is left out before the request, so the service is asked for "ada" alone.
        QCOMPARE(service.fetched, QList<QStringList>{QStringList{QStringLiteral("ada")}});
        QCOMPARE(registry.connue(QStringLiteral("ada")), PresenceStatus::Busy);
        QCOMPARE(changes.count(), 1);
        vesk::test::await(registry.refresh({QStringLiteral("ada")}));
        // The refresh brought the same Busy again, so the signal is not sent a second time.
        QCOMPARE(changes.count(), 1);

        registry.setHeartbeatPeriod(std::chrono::milliseconds(40));
        registry.startHeartbeat();
        registry.startHeartbeat();
        // Exactly one after two starts: the first beat goes out at once, without waiting for the
        // period, and a second start while it is running adds none.
        QCOMPARE(service.heartbeats, 1);
        QTRY_VERIFY(service.heartbeats >= 3);
        // watch() and refresh() account for the first two fetches, so a third can only come from a
        // beat.
        QVERIFY(service.fetched.size() >= 3); // the watched ids are refreshed on each beat
        // Stopped before the reset, so that no beat comes between the checks below and fetches
        // "ada" again.
        registry.stopHeartbeat();

        registry.reset();
        QVERIFY(!registry.connue(QStringLiteral("ada")));
        QCOMPARE(changes.count(), 2);
    }

    // The period is shown before the service has answered and taken back if it refuses, which is
    // why one refused request makes two changes: on, then off.
    void dndStartsAtOnceAndComesBackWhenRefused()
    {
        FakeDnd service;
        DndRegistry registry(service);
        QSignalSpy changes(&registry, &DndRegistry::changed);

        service.accepts = false;
        QVERIFY(!vesk::test::await(registry.activer(DndDuree::uneHeure)));
        QVERIFY(!registry.actif());
        QCOMPARE(changes.count(), 2);

        service.accepts = true;
        QVERIFY(vesk::test::await(registry.activer(DndDuree::trenteMinutes)));
        QVERIFY(registry.actif());
        QVERIFY(vesk::test::await(registry.lever()));
        QVERIFY(!registry.actif());
        const int before = changes.count();
        // The fake keeps no count of lever() calls, so the check rests on the changed signal,
        // which must stay silent.
        QVERIFY(vesk::test::await(registry.lever())); // nothing to lift, no request
        QCOMPARE(changes.count(), before);
    }

    // "Tomorrow" goes by the calendar day, not by the next time it is eight. At 23:30 on the 14th
    // that is 8 h 30 away; at 00:15 on the 15th it is the 16th, 31 h 45 away.
    void dndUntilTomorrowEndsAtEightNextDay()
    {
        QCOMPARE(dndEcheance(DndDuree::jusquADemain, QDateTime(QDate(2026, 12, 14), QTime(23, 30))),
            QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        QCOMPARE(dndEcheance(DndDuree::jusquADemain, QDateTime(QDate(2026, 12, 15), QTime(0, 15))),
            QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    }

    // Walks one session through its states and counts the reads each causes: signed out and
    // resumable none, opened one, renewed while open none, guest none.
    void dndReadsAgainOnMemberSessionChangesOnly()
    {
        FakeDnd service;
        service.onService = DndStatus{true, QDateTime::currentDateTime().addSecs(600)};
        DndRegistry registry(service);
        Session session;
        registry.suivreLeSilence(session);
        QCOMPARE(service.reads, 0); // nobody signed in

        // A stored refresh token makes the session resumable, not usable: no read before the
        // renewal opens it, then one.
        session.adopterRenouvellement(QStringLiteral("stored-refresh"));
        QCOMPARE(service.reads, 0);
        QVERIFY(session.open(vesk::test::memberToken(QStringLiteral("u"))));
        // Checked without waiting: the read has to start within open() itself.
        QCOMPARE(service.reads, 1);
        QVERIFY(session.open(vesk::test::memberToken(QStringLiteral("u"), 1200))); // still open: no read
        QCOMPARE(service.reads, 1);
        session.close();
        // Starts the count again, so that the guest's part below is judged by its own reads alone.
        service.reads = 0;

        // A token with the guest scope and ten minutes to run: it opens the session like a
        // member's, so only the scope can keep the read from happening.
        const QString guest = vesk::test::makeToken(
            {{"sub", "g"}, {"scope", "guest"}, {"exp", double(QDateTime::currentSecsSinceEpoch() + 600)}});
        QVERIFY(session.open(guest));
        session.close();
        QVERIFY(session.open(vesk::test::memberToken(QStringLiteral("u"))));
        // Once the member's read has come back, it is the only one: a guest's would have come first.
        QTRY_VERIFY(registry.actif());
        QCOMPARE(service.reads, 1);

        // A period whose end is past reads as off.
        service.onService = DndStatus{true, QDateTime::currentDateTime().addSecs(-1)};
        // The service still says the period is active; the end time, one second in the past, is
        // what makes it read as off.
        vesk::test::await(registry.relire());
        QVERIFY(!registry.actif());
    }
};

VESK_TEST_MAIN(TestSessionState)
#include "tst_session_state.moc"
