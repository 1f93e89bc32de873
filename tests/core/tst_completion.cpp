// What coroutines await instead of Qt signals: each waiter resumed once, whatever happens to
// the owner, the waiter or the emitter.
#include "core/async/completion.h"
#include "core/auth/token_refresher.h"
#include "test_main.h"

#include <QTimer>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

// A coroutine whose frame the test destroys itself while it waits.
struct Detached {
    // The body runs at once up to its first co_await, since the initial suspend is skipped. The
    // final suspend keeps the frame after the body ends, so destroying it through the handle is
    // left to the holder. Detached has no destructor that does it.
    struct promise_type {
        Detached get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() { }
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

// Counts how often one wait came back, and with what.
template<typename T>
struct Outcome {
    int resumes = 0;
    std::optional<T> value;
};

// The awaitable is taken by value so that it lives in this coroutine's frame for the whole wait.
// The outcome is only referred to, so it must outlive the task. The counter rises after the value
// is stored, so once resumes reads 1 the value is set.
template<typename Awaitable, typename T>
QCoro::Task<> record(Awaitable awaitable, Outcome<T> &outcome)
{
    outcome.value = co_await std::move(awaitable);
    ++outcome.resumes;
}

// The default of -1ms sets no time limit in these tests: such a wait ends through an outcome or
// through the end of its owner. An empty value with resumes at 1 therefore means the wait was
// answered with nothing, while resumes at 0 means it is still suspended.
template<typename T>
QCoro::Task<> waitOn(Completion<T> &completion, Outcome<T> &outcome, std::chrono::milliseconds timeout = -1ms)
{
    outcome.value = co_await completion.wait(timeout);
    ++outcome.resumes;
}

template<typename T>
QCoro::Task<> waitOn(WaitQueue<T> &queue, Outcome<T> &outcome, std::chrono::milliseconds timeout = -1ms)
{
    outcome.value = co_await queue.wait(timeout);
    ++outcome.resumes;
}

template<typename T>
Detached waitDetached(Completion<T> &completion, Outcome<T> &outcome)
{
    outcome.value = co_await completion.wait();
    ++outcome.resumes;
}

// Runs whatever was posted so far, and what that posted in turn.
void drain()
{
    // This delivers posted events without letting time pass. Checks that depend on a time-out use
    // QTRY_COMPARE instead, which keeps the event loop running until the values match or its own
    // limit is reached.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

// The three signatures cover the shapes nextSignal() can answer with: one argument comes back as
// the plain value, two as a tuple, and none as std::monostate.
class Emitter : public QObject {
    Q_OBJECT
signals:
    void done(int value);
    void pair(const QString &name, int value);
    void bare();
};

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT

private slots:
    void completesEveryWaiterOnceWithTheFirstOutcome()
    {
        Completion<int> completion;
        Outcome<int> first, second;
        // A QCoro task starts on the call and runs to its first suspension, so both coroutines are
        // already waiting when complete() is called below.
        QCoro::Task<> a = waitOn(completion, first);
        QCoro::Task<> b = waitOn(completion, second);
        QVERIFY(completion.wait().await_ready() == false);

        QVERIFY(completion.complete(1));
        QVERIFY(!completion.complete(2)); // the first outcome decides
        // Never resumed from inside complete(): the completer's code runs on undisturbed.
        QCOMPARE(first.resumes, 0);
        drain();
        QCOMPARE(first.resumes, 1);
        QCOMPARE(second.resumes, 1);
        QCOMPARE(first.value, std::optional<int>(1));
        QCOMPARE(second.value, std::optional<int>(1));

        // A late waiter has the outcome at once, without suspending.
        Outcome<int> late;
        QCoro::Task<> c = waitOn(completion, late);
        QCOMPARE(late.resumes, 1);
        QCOMPARE(late.value, std::optional<int>(1));
        QCOMPARE(completion.result(), std::optional<int>(1));
    }

    void wakesEachWaiterOnceWhenWokenTwiceInOneTurn()
    {
        WaitQueue<int> queue;
        Outcome<int> first, second;
        QCoro::Task<> a = waitOn(queue, first);
        QCoro::Task<> b = waitOn(queue, second);
        QVERIFY(queue.hasWaiters());
        // The first call answers both waiters although neither has run yet. If they stayed in the
        // queue until they resumed, the second call could overwrite the 1 with a 2 or schedule
        // them again.
        queue.wakeAll(1);
        queue.wakeAll(2); // nobody waits any more: those waiting were answered by the first
        drain();
        QCOMPARE(first.resumes, 1);
        QCOMPARE(second.resumes, 1);
        QCOMPARE(first.value, std::optional<int>(1));
        QVERIFY(!queue.hasWaiters());

        // Later waits wait for the next wake-up.
        Outcome<int> next;
        // A WaitQueue keeps no value, unlike a Completion: the earlier 2 is not handed to this
        // wait, which stays suspended until the 3 arrives.
        QCoro::Task<> c = waitOn(queue, next);
        drain();
        QCOMPARE(next.resumes, 0);
        queue.wakeAll(3);
        QTRY_COMPARE(next.resumes, 1);
        QCOMPARE(next.value, std::optional<int>(3));
    }

    void timesOutOnceAndIgnoresALaterOutcome()
    {
        Completion<int> completion;
        Outcome<int> waited;
        QCoro::Task<> a = waitOn(completion, waited, 10ms);
        QTRY_COMPARE(waited.resumes, 1);
        QVERIFY(!waited.value);

        // The waiter was resumed by its time-out and its coroutine has finished. Completing now
        // must find nobody to resume, or the count would reach 2.
        completion.complete(4);
        drain();
        QCOMPARE(waited.resumes, 1);

        // A time-out and an outcome in the same turn: still one resume.
        WaitQueue<int> queue;
        Outcome<int> raced;
        // Both timers are due at once, so either the time-out or the 5 may come first. The test
        // accepts both orders and therefore checks the count but not the value.
        QCoro::Task<> b = waitOn(queue, raced, 0ms);
        QTimer::singleShot(0, [&queue] { queue.wakeAll(5); });
        QTRY_COMPARE(raced.resumes, 1);
        drain();
        QCOMPARE(raced.resumes, 1);
    }

    void anOwnerThatGoesAnswersItsWaitersWithNothing()
    {
        auto completion = std::make_unique<Completion<int>>();
        auto queue = std::make_unique<WaitQueue<int>>();
        Outcome<int> onCompletion, onQueue;
        QCoro::Task<> a = waitOn(*completion, onCompletion);
        QCoro::Task<> b = waitOn(*queue, onQueue);
        // The owners go while both coroutines are suspended in them. Each waiter must still be
        // resumed, with an empty value, or its coroutine would hang for good.
        completion.reset();
        queue.reset();
        QTRY_COMPARE(onCompletion.resumes, 1);
        QTRY_COMPARE(onQueue.resumes, 1);
        QVERIFY(!onCompletion.value);
        QVERIFY(!onQueue.value);

        // Completed, then destroyed before the waiter ran: the waiter still gets the outcome.
        completion = std::make_unique<Completion<int>>();
        Outcome<int> completed;
        QCoro::Task<> c = waitOn(*completion, completed);
        // The resume is only scheduled here, and the owner is gone before it is delivered. The 6
        // must therefore be held somewhere that outlives the Completion.
        completion->complete(6);
        completion.reset();
        drain();
        QCOMPARE(completed.resumes, 1);
        QCOMPARE(completed.value, std::optional<int>(6));
    }

    void aWaiterWhoseFrameIsGoneIsNeverResumed()
    {
        Completion<int> completion;
        Outcome<int> gone, stays;
        const Detached detached = waitDetached(completion, gone);
        QCoro::Task<> a = waitOn(completion, stays);
        // Destroying the suspended frame also destroys the awaiter inside it, which has to
        // withdraw from the completion. Resuming a destroyed frame is undefined behaviour. The
        // other waiter checks that this withdrawal leaves its neighbours in place.
        detached.handle.destroy();
        completion.complete(7);
        drain();
        QCOMPARE(gone.resumes, 0);
        QCOMPARE(stays.resumes, 1);

        // Also when the outcome was already on its way.
        Completion<int> second;
        Outcome<int> goneLate;
        const Detached late = waitDetached(second, goneLate);
        // The order is reversed here: the resume is already scheduled when the frame goes, so
        // leaving the list of waiters is not enough and the scheduled resume must be dropped too.
        second.complete(8);
        late.handle.destroy();
        drain();
        QCOMPARE(goneLate.resumes, 0);
    }

    void nextSignalTakesTheFirstEmissionOnly()
    {
        Emitter emitter;
        Outcome<int> done;
        // The tasks begin at once, so both are listening before the emissions below. A signal
        // emitted earlier would be missed, as Qt does not replay signals.
        QCoro::Task<> a = record(nextSignal(&emitter, &Emitter::done), done);
        Outcome<std::tuple<QString, int>> pair;
        QCoro::Task<> b = record(nextSignal(&emitter, &Emitter::pair), pair);
        // All four emissions happen before the waiters get to run. The arguments of the first must
        // be kept at the time of emission, and the second must not replace them.
        emit emitter.done(1);
        emit emitter.done(2);
        emit emitter.pair(QStringLiteral("x"), 3);
        emit emitter.pair(QStringLiteral("y"), 4);
        drain();
        QCOMPARE(done.resumes, 1);
        QCOMPARE(done.value, std::optional<int>(1));
        QCOMPARE(pair.resumes, 1);
        QCOMPARE(pair.value, std::optional(std::tuple<QString, int>(QStringLiteral("x"), 3)));

        // Nothing after a time-out, or when the sender goes first.
        Outcome<std::monostate> timedOut, senderGone;
        QCoro::Task<> c = record(nextSignal(&emitter, &Emitter::bare, 10ms), timedOut);
        QTRY_COMPARE(timedOut.resumes, 1);
        QVERIFY(!timedOut.value);
        auto doomed = std::make_unique<Emitter>();
        // The awaitable is given a plain pointer to the sender. Resetting the owner while the wait
        // is pending must end it with an empty value.
        QCoro::Task<> d = record(nextSignal(doomed.get(), &Emitter::bare), senderGone);
        doomed.reset();
        QTRY_COMPARE(senderGone.resumes, 1);
        QVERIFY(!senderGone.value);
        emit emitter.bare();
        drain();
        QCOMPARE(timedOut.resumes, 1);
    }

    void callersOfOneFlightGetThatFlightsAnswer()
    {
        SingleFlight flight;
        Completion<bool> firstAnswer;
        // The captures of a lambda coroutine live in the closure and not in the coroutine's frame.
        // The jobs are therefore named locals that last until the test ends; a temporary closure
        // would leave the suspended job with a dangling capture.
        const auto slowJob
            = [&firstAnswer]() -> QCoro::Task<bool> { co_return (co_await firstAnswer.wait()).value_or(false); };
        const auto instantJob = []() -> QCoro::Task<bool> { co_return false; };
        Outcome<bool> starter, rider, nextStarter;
        // The starter opens a second flight as soon as it is resumed from the first. If the rider
        // read its answer from the flight's current state when it finally ran, it could see the
        // false of the second job instead of the true it waited for.
        const auto startThenStartAgain = [&]() -> QCoro::Task<> {
            starter.value = co_await flight.run(slowJob);
            ++starter.resumes;
            // Still in the turn that ended the first flight, before its rider ran.
            nextStarter.value = co_await flight.run(instantJob);
            ++nextStarter.resumes;
        };
        QCoro::Task<> a = startThenStartAgain();
        // The first flight is still waiting for firstAnswer, so this call joins it. The single
        // complete(true) below then answers both callers.
        QCoro::Task<> b = record(flight.run(slowJob), rider);
        firstAnswer.complete(true);
        QTRY_COMPARE(rider.resumes, 1);
        drain();
        QCOMPARE(rider.resumes, 1);
        QCOMPARE(rider.value, std::optional<bool>(true));
        QCOMPARE(starter.value, std::optional<bool>(true));
        QCOMPARE(nextStarter.value, std::optional<bool>(false));
        QVERIFY(!flight.running());
    }
};

VESK_TEST_MAIN(TestCompletion)
#include "tst_completion.moc"
