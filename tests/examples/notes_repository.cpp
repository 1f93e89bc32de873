#include "notes_repository.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace vesk::examples {

QCoro::Task<QList<Note>> NotesRepository::fetchNotes()
{
    ++calls;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(latency);
    co_await timer;
    ++answered;
    if (nextFailure) {
        const ApiFailure failure = *nextFailure;
        nextFailure.reset();
        throw failure;
    }
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return QList<Note>(notes);
}

} // namespace vesk::examples
