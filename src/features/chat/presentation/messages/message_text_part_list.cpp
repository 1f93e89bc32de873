#include "features/chat/presentation/messages/message_text_part_list.h"

#include <QTimer>

namespace vesk {

MessageTextPartList::MessageTextPartList(QObject *parent) : KeyedListModel<int>(parent) { }

QHash<int, QByteArray> MessageTextPartList::roleNames() const
{
    return {{PartRole, "part"}};
}

QVariant MessageTextPartList::roleData(const int &part, int role) const
{
    return role == PartRole ? QVariant(part) : QVariant();
}

void MessageTextPartList::setCount(int count)
{
    m_count = std::max(1, count);
    growSoon();
}

// Never while the layout is being read: the views change their items on the next turn.
void MessageTextPartList::growSoon()
{
    if (m_growPending)
        return;
    m_growPending = true;
    QTimer::singleShot(0, this, [this] {
        m_growPending = false;
        grow();
    });
}

void MessageTextPartList::grow()
{
    const int wanted = m_count - 1;
    while (rowCount() > wanted)
        removeRowAt(rowCount() - 1);
    if (rowCount() < wanted) {
        insertRowAt(rowCount(), rowCount() + 1);
        if (rowCount() < wanted)
            growSoon();
    }
}

} // namespace vesk
