/*
 * Works out where the parts of a text stand from one height each: the measured one, or else the
 * estimate times a scale shared by the unmeasured parts. reset gives both lists the same length
 * and must come before measure, which ignores indexes outside them. The model then hands a part's
 * number and top to its delegates as roles.
 */
#include "features/chat/presentation/messages/message_text_part_list.h"

#include <numeric>

namespace vesk {

void MessageTextPartHeights::reset(const QList<qreal> &estimates)
{
    m_estimates = estimates;
    m_measured = QList<qreal>(estimates.size(), -1);
    m_scale = 1;
}

bool MessageTextPartHeights::measure(int index, qreal height)
{
    // The mark of -1 differs from 0, so a first measured height of 0 is still stored.
    if (index < 0 || index >= count() || qFuzzyCompare(m_measured.at(index), height))
        return false;
    m_measured[index] = height;
    m_scale = measuredScale();
    return true;
}

void MessageTextPartHeights::forgetMeasured()
{
    m_measured.fill(-1);
    m_scale = 1;
}

bool MessageTextPartHeights::isMeasured(int index) const
{
    return index >= 0 && index < count() && m_measured.at(index) >= 0;
}

qreal MessageTextPartHeights::measuredScale() const
{
    qreal measured = 0;
    qreal estimated = 0;
    for (int i = 0; i < count(); ++i) {
        if (m_measured.at(i) >= 0) {
            measured += m_measured.at(i);
            estimated += m_estimates.at(i);
        }
    }
    // Estimates of 100 and 50 measured as 120 and 60 give 180 / 150 = 1.2, and an unmeasured part
    // estimated at 40 then stands 48 high.
    return estimated > 0 ? measured / estimated : 1;
}

qreal MessageTextPartHeights::heightOf(int index) const
{
    if (index < 0 || index >= count())
        return 0;
    return isMeasured(index) ? m_measured.at(index) : std::round(m_estimates.at(index) * m_scale);
}

qreal MessageTextPartHeights::top(int index) const
{
    qreal top = 0;
    // An index past the end sums every part, which total relies on.
    for (int i = 0; i < index && i < count(); ++i)
        top += heightOf(i);
    return top;
}

qreal MessageTextPartHeights::total() const
{
    return top(count());
}

QList<int> MessageTextPartHeights::meeting(qreal from, qreal to) const
{
    QList<int> parts;
    qreal top = 0;
    // With heights 100, 50 and 80, the range [120, 160) meets parts 1 and 2.
    for (int i = 0; i < count() && top < to; ++i) {
        const qreal bottom = top + heightOf(i);
        // A part of no height yet meets what starts where it stands.
        if (bottom > from || (bottom == top && top >= from))
            parts.append(i);
        top = bottom;
    }
    return parts;
}

MessageTextPartList::MessageTextPartList(QObject *parent) : KeyedListModel<MessageTextPlace>(parent) { }

QHash<int, QByteArray> MessageTextPartList::roleNames() const
{
    return {{PartNumberRole, "partNumber"}, {TopRole, "partTop"}};
}

QVariant MessageTextPartList::roleData(const MessageTextPlace &place, int role) const
{
    switch (role) {
    case PartNumberRole: return place.part;
    case TopRole: return place.top;
    default: return {};
    }
}

} // namespace vesk
