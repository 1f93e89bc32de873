/*
 * Defines the rows of a thread list and the model that serves them to QML, with the channel and
 * root ids together as a row's identity.
 */
#pragma once

#include "core/state/keyed_list_model.h"
#include "features/chat/data/chat_data_records.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {

// One row of a thread list.
struct ThreadRow {
    ChatThread thread;
    std::optional<QString> rootText; // the root message's text, when it is loaded

    // The root text counts too, so a row whose root has since been loaded differs from its earlier
    // self.
    friend bool operator==(const ThreadRow &, const ThreadRow &) = default;
};

class ThreadListModel : public KeyedListModel<ThreadRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a thread list")
public:
    enum Role { RootIdRole = Qt::UserRole + 1, ChannelIdRole, NameRole, RootTextRole, NumRepliesRole, MutedRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    // Root "7" in channels "a" and "b" gives "a/7" and "b/7", two separate rows.
    // ThreadListState::fetch drops duplicates by this same form, so change both together.
    QString rowKey(const ThreadRow &row) const override { return row.thread.channelId + u'/' + row.thread.rootId; }
    QVariant roleData(const ThreadRow &row, int role) const override;
};

} // namespace vesk
