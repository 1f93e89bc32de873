/*
 * Builds the rows of the saved messages, with a distinct key for repeated copies, and answers the
 * delegates' roles from them. The row's key is not offered as a role; delegates get the message's
 * own identifier, which copies share.
 */
#include "features/more/application/saved_message_list_model.h"

#include <QHash>

namespace vesk {

QList<SavedMessageRow> SavedMessageRow::rowsOf(const QList<SavedMessage> &saved)
{
    QList<SavedMessageRow> rows;
    rows.reserve(saved.size());
    QHash<QString, int> seen;
    for (const SavedMessage &entry : saved) {
        // The prefix increment makes the first copy number 1, which gets no suffix: identifiers 7,
        // 9, 7 become saved-7, saved-9, saved-7#2.
        const int copy = ++seen[entry.message.id];
        QString key = QStringLiteral("saved-") + entry.message.id;
        if (copy > 1)
            key += QLatin1Char('#') + QString::number(copy);
        rows.append(SavedMessageRow{key, entry});
    }
    return rows;
}

QHash<int, QByteArray> SavedMessageListModel::roleNames() const
{
    return {{MessageIdRole, "messageId"}, {AuthorRole, "author"}, {ConversationNameRole, "conversationName"},
        {TextRole, "text"}};
}

QVariant SavedMessageListModel::roleData(const SavedMessageRow &row, int role) const
{
    switch (role) {
    case MessageIdRole: return row.saved.message.id;
    case AuthorRole: return QVariant::fromValue(row.saved.message.author);
    case ConversationNameRole: return row.saved.channelName;
    case TextRole: return row.saved.message.text;
    default: return {};
    }
}

} // namespace vesk
