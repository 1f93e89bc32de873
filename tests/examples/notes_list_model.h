/*
 * Shapes the generic keyed list model for notes by giving it a row key and roles.
 */
#pragma once

#include "note.h"

#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk::examples {

class NotesListModel : public KeyedListModel<Note> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its state holder")
public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, PinnedRole };
    Q_ENUM(Role)

    using KeyedListModel<Note>::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // The id alone identifies a row, so a note with new text under the same id is an edit.
    QString rowKey(const Note &note) const override { return note.id; }
    QVariant roleData(const Note &note, int role) const override;
};

} // namespace vesk::examples
