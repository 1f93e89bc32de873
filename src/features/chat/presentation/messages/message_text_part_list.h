#pragma once

#include "core/state/keyed_list_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesk {

// A part of a long message text that its view has made, and where it stands (from the top of
// the parts after the first).
struct MessageTextPlace {
    int part = 0;
    qreal top = 0;

    friend bool operator==(const MessageTextPlace &, const MessageTextPlace &) = default;
};

// The heights of a long text's parts after the first, one under the other: measured for the
// parts that were made at the current width, estimated for the others. Estimates are scaled by
// how the measured parts compared with their own estimates, so that a part's making moves what
// stands under it little.
class MessageTextPartHeights {
public:
    // One estimate per part, in order; forgets what was measured.
    void reset(const QList<qreal> &estimates);
    int count() const { return int(m_estimates.size()); }
    // Answers whether anything moved.
    bool measure(int index, qreal height);
    void forgetMeasured();
    bool isMeasured(int index) const;
    qreal heightOf(int index) const;
    qreal top(int index) const;
    qreal total() const;
    // The parts that meet [from, to), in order.
    QList<int> meeting(qreal from, qreal to) const;

private:
    qreal measuredScale() const;

    QList<qreal> m_estimates;
    QList<qreal> m_measured; // negative: not measured
    qreal m_scale = 1; // measured heights over their estimates
};

// The parts after the first of a long message text that its view has made (the ones near what
// the window shows), with their places.
class MessageTextPartList : public KeyedListModel<MessageTextPlace> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a message text's parts")
public:
    // "part" is the name of a part's own property: its number reaches it under another name.
    enum Role { PartNumberRole = Qt::UserRole + 1, TopRole };

    explicit MessageTextPartList(QObject *parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const MessageTextPlace &place) const override { return QString::number(place.part); }
    QVariant roleData(const MessageTextPlace &place, int role) const override;
};

} // namespace vesk
