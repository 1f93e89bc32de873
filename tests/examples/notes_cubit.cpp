/*
 * Loads notes for QML by emitting whole states around one awaited fetch: loading first, then the
 * notes or a failure message, with the list model updated on each change.
 */
#include "notes_cubit.h"

#include "notes_repository.h"

namespace vesk::examples {

NotesCubit::NotesCubit(NotesRepository *repository, QObject *parent)
    : Cubit<NotesState>(NotesState{}, parent), m_repository(repository)
{
    // The model follows the state row by row.
    connect(this, &CubitBase::stateChanged, this, [this] { m_notes.apply(state().notes); });
}

QCoro::Task<> NotesCubit::loadNotes()
{
    NotesState next = state();
    next.loading = true;
    next.failureMessage.clear();
    emitState(next);

    const LifetimeGuard guard(this);
    try {
        const QList<Note> notes = co_await m_repository->fetchNotes();
        if (!guard.alive())
            co_return;
        // Read afresh, since the state may have changed during the wait and the old copy would
        // undo that.
        next = state();
        next.loading = false;
        next.notes = notes;
        emitState(next);
    } catch (const ApiFailure &failure) {
        if (!guard.alive())
            co_return;
        next = state();
        next.loading = false;
        next.failureMessage = failure.message().value_or(QStringLiteral("Something went wrong."));
        emitState(next);
    }
}

} // namespace vesk::examples
