#pragma once

#include "features/more/data/bot_item.h"

#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// One listed bot; the service may list an identifier twice, so each row's key also counts the
// earlier rows of the same identifier.
struct BotRow {
    QString key;
    BotItem bot;

    friend bool operator==(const BotRow &, const BotRow &) = default;
};

// The bots as the Integrations page lists them.
class BotListModel : public KeyedListModel<BotRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its state holder")
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, CaptionRole };
    Q_ENUM(Role)

    using KeyedListModel<BotRow>::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

    void show(const QList<BotItem> &bots);

    // The features, then the scopes, joined by " · ".
    static QString captionOf(const BotItem &bot);

protected:
    QString rowKey(const BotRow &row) const override { return row.key; }
    QVariant roleData(const BotRow &row, int role) const override;
};

} // namespace vesk
