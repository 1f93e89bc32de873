#pragma once

#include "note.h"

#include "core/api/api_failure.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <optional>

namespace vesk::examples {

// Stands where a Remote...Repository would: asynchronous, and failing only with ApiFailure.
class NotesRepository {
public:
    QList<Note> notes;
    std::optional<ApiFailure> nextFailure;
    std::chrono::milliseconds latency{10};
    int calls = 0;
    int answered = 0; // fetches whose latency is over (tests wait for these, not for a time)

    QCoro::Task<QList<Note>> fetchNotes();
};

} // namespace vesk::examples
