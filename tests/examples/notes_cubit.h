#pragma once

#include "note.h"
#include "notes_list_model.h"

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

namespace vesk::examples {

class NotesRepository;

// The immutable state: replaced whole on every change, compared by all its fields.
struct NotesState {
    Q_GADGET
    QML_VALUE_TYPE(notesState)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(QString failureMessage MEMBER failureMessage)
    Q_PROPERTY(int count READ count)
public:
    bool loading = false;
    QList<Note> notes;
    QString failureMessage;

    int count() const { return int(notes.size()); }
    friend bool operator==(const NotesState &, const NotesState &) = default;
};

// A state holder: QML binds to `state` and to the `notes` model, and calls `load`.
class NotesCubit : public Cubit<NotesState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(vesk::examples::NotesState state READ state NOTIFY stateChanged)
    Q_PROPERTY(vesk::examples::NotesListModel *notes READ notes CONSTANT)
public:
    explicit NotesCubit(NotesRepository *repository, QObject *parent = nullptr);

    NotesListModel *notes() { return &m_notes; }

    Q_INVOKABLE void load() { loadNotes(); }
    // The coroutine itself, for tests that want to await it.
    QCoro::Task<> loadNotes();

private:
    NotesRepository *m_repository;
    NotesListModel m_notes;
};

} // namespace vesk::examples
