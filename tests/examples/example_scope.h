#pragma once

#include "notes_cubit.h"
#include "notes_repository.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk::examples {

// Stands where the dependency container's QML face stands: one singleton that QML reaches by
// name, returning objects that C++ owns for the life of the process.
class ExampleScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(vesk::examples::NotesCubit *notes READ notes CONSTANT)
public:
    // Qt 6.4 prefers a default constructor over `create`, so a singleton that hands out a
    // C++-owned object must not have one.
    explicit ExampleScope(QObject *parent) : QObject(parent) { }

    // The container is made before any QML engine; the engine only borrows it.
    static void install(ExampleScope *scope);
    static ExampleScope *create(QQmlEngine *, QJSEngine *);

    NotesRepository repository;
    NotesCubit *notes() { return &m_notes; }

private:
    NotesCubit m_notes{&repository};
};

} // namespace vesk::examples
