/*
 * Maps each note field to a role and to the name QML delegates use; a role outside the three gives
 * an invalid QVariant.
 */
#include "notes_list_model.h"

namespace vesk::examples {

QHash<int, QByteArray> NotesListModel::roleNames() const
{
    return {{IdRole, "noteId"}, {TextRole, "noteText"}, {PinnedRole, "pinned"}};
}

QVariant NotesListModel::roleData(const Note &note, int role) const
{
    switch (role) {
    case IdRole: return note.id;
    case TextRole: return note.text;
    case PinnedRole: return note.pinned;
    default: return {};
    }
}

} // namespace vesk::examples
