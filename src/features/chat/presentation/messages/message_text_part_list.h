#pragma once

#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// The parts after the first of a long message text (their numbers, 1 and up) that its views may
// make so far: one more on each turn of the event loop, so that no turn lays out more than one.
class MessageTextPartList : public KeyedListModel<int> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a message text's layout")
public:
    enum Role { PartRole = Qt::UserRole + 1 };

    explicit MessageTextPartList(QObject *parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;
    // Shows parts up to `count` (the first included) from the next turn on, one per turn.
    void setCount(int count);

protected:
    QString rowKey(const int &part) const override { return QString::number(part); }
    QVariant roleData(const int &part, int role) const override;

private:
    void growSoon();
    void grow();

    int m_count = 1;
    bool m_growPending = false;
};

} // namespace vesk
