/*
 * Checks when the notes holder publishes a state and when it must stay silent. The load tests each
 * build their own repository, start a load and let the event loop run until the repository's timer
 * has fired; the last test tries the lifetime guard directly. The repository is declared first
 * because a pending fetch still uses it after the holder is closed or deleted.
 */
#include "notes_cubit.h"
#include "notes_repository.h"
#include "test_main.h"

#include <QSignalSpy>

using namespace vesk;
using namespace vesk::examples;

class TestStateHolder : public QObject {
    Q_OBJECT

private slots:
    void publishesWholeStatesAndSkipsEqualOnes()
    {
        NotesRepository repository;
        repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false}};
        NotesCubit cubit(&repository);
        QSignalSpy changes(&cubit, &CubitBase::stateChanged);

        cubit.load();
        QVERIFY(cubit.state().loading);
        QTRY_VERIFY(!cubit.state().loading);
        QCOMPARE(cubit.state().notes, repository.notes);
        // One change turns loading on, the other turns it off and brings the notes in the same
        // state.
        QCOMPARE(changes.count(), 2);

        // Loading the same notes again passes through "loading" and back, nothing more.
        cubit.load();
        QTRY_VERIFY(!cubit.state().loading);
        QCOMPARE(changes.count(), 4);
    }

    void failureBecomesTheStateMessage()
    {
        NotesRepository repository;
        // nextFailure is thrown once by the next fetch and then cleared; its message lands in the
        // state in place of the default text.
        repository.nextFailure = ApiFailure(ApiFailureKind::business).withMessage(QStringLiteral("Not allowed"));
        NotesCubit cubit(&repository);

        cubit.load();
        QTRY_VERIFY(!cubit.state().loading);
        QCOMPARE(cubit.state().failureMessage, QStringLiteral("Not allowed"));
        QVERIFY(cubit.state().notes.isEmpty());
    }

    void closedHolderPublishesNothingAfterItsWait()
    {
        NotesRepository repository;
        repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false}};
        NotesCubit cubit(&repository);
        cubit.load();
        cubit.close();
        QSignalSpy changes(&cubit, &CubitBase::stateChanged);

        QTRY_COMPARE(repository.answered, 1); // the holder's wait is over
        QCOMPARE(changes.count(), 0);
        // The flag stays set: the coroutine returns before it emits the finishing state.
        QVERIFY(cubit.state().loading);
        QCOMPARE(cubit.notes()->rowCount(), 0);
    }

    void destroyedHolderIsNeverTouchedByItsPendingWork()
    {
        NotesRepository repository;
        repository.notes = {{QStringLiteral("1"), QStringLiteral("first"), false}};
        auto *cubit = new NotesCubit(&repository);
        cubit->load();
        // load() dropped the task, yet the coroutine keeps running on its own, so deleting the
        // holder does not cancel it.
        delete cubit;
        // The coroutine resumes after its holder is gone and must stop without touching it.
        QTRY_COMPARE(repository.answered, 1);
        QCOMPARE(repository.calls, 1);
    }

    // The one guard serves any object: gone when the object is destroyed, and for a holder
    // also once it is closed.
    void guardTellsAnObjectGoneAndAHolderClosed()
    {
        auto *plain = new QObject;
        const LifetimeGuard plainGuard(plain);
        QVERIFY(plainGuard.alive());
        delete plain;
        QVERIFY(!plainGuard.alive());

        NotesRepository repository;
        auto *holder = new NotesCubit(&repository);
        const LifetimeGuard holderGuard(holder);
        QVERIFY(holderGuard.alive());
        holder->close();
        QVERIFY(!holderGuard.alive());
        // Deleting after closing must not bring the guard back to alive.
        delete holder;
        QVERIFY(!holderGuard.alive());
    }
};

VESK_TEST_MAIN(TestStateHolder)
#include "tst_state_holder.moc"
