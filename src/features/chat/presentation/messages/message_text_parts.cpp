/*
 * Chooses which parts of a long text exist as items, and places them. Changes of layout, font,
 * width or a child's height ask for a polish, as does look when the view has moved or parts are
 * still due. updatePolish refreshes the heights, picks the parts near the view and hands their
 * places to m_made. The items made from those rows report their heights, which brings the next
 * polish.
 */
#include "features/chat/presentation/messages/message_text_parts.h"

#include <QFontMetricsF>
#include <QQuickWindow>
#include <cmath>

namespace vesk {

namespace {

// The height of `text` wrapped at `width`: each line as many rows as its characters of average
// width need. Bold runs, wide letters and words carried over make real text taller; the
// measured parts scale the estimates (MessageTextPartHeights).
qreal estimatedPartHeight(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    // Both lower bounds guard the divisions. A width of 300 with characters of 7.5 fits 40 a row,
    // so a line of 90 takes 3 rows.
    const qreal perRow = std::max<qreal>(1, width / std::max<qreal>(1, metrics.averageCharWidth()));
    qreal rows = 0;
    qsizetype from = 0;
    // The bound includes the size, so that an empty text counts one row and a final newline adds
    // an empty one.
    while (from <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        rows += std::max<qreal>(1, std::ceil(qreal(end - from) / perRow));
        from = end + 1;
    }
    return rows * metrics.lineSpacing();
}

} // namespace

MessageTextParts::MessageTextParts(QQuickItem *parent) : QQuickItem(parent), m_made(new MessageTextPartList(this))
{
    connect(m_made, &QAbstractItemModel::rowsInserted, this, &MessageTextParts::madeCountChanged);
    connect(m_made, &QAbstractItemModel::rowsRemoved, this, &MessageTextParts::madeCountChanged);
}

void MessageTextParts::setLayout(MessageTextLayout *layout)
{
    if (m_layout == layout)
        return;
    disconnect(m_layoutConnection);
    m_layout = layout;
    if (layout)
        m_layoutConnection = connect(layout, &MessageTextLayout::layoutChanged, this, &MessageTextParts::rereadSoon);
    emit layoutChanged();
    rereadSoon();
}

void MessageTextParts::setFirstHeight(qreal height)
{
    if (qFuzzyCompare(m_firstHeight, height))
        return;
    m_firstHeight = height;
    emit firstHeightChanged();
    // The estimates do not depend on this height, so a polish without a reread is enough.
    polish();
}

void MessageTextParts::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    emit fontChanged();
    rereadSoon();
}

void MessageTextParts::rereadSoon()
{
    // The flag lets several changes before the next polish share one reread.
    m_rereadPending = true;
    polish();
}

void MessageTextParts::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watchWindow(value.window);
    } else if (change == ItemChildAddedChange) {
        // A part's height is known once it has laid its text out, and again when it changes.
        connect(value.item, &QQuickItem::implicitHeightChanged, this, [this] { polish(); });
        polish();
    } else if (change == ItemVisibleHasChanged) {
        polish();
    }
}

void MessageTextParts::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // updatePolish sets the implicit height, which can change this item's height; testing the
    // width alone keeps that from starting a new estimate each time.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        rereadSoon();
}

// Scrolling moves items without telling the items inside them: each frame looks again whether
// the view moved over the parts.
void MessageTextParts::watchWindow(QQuickWindow *window)
{
    disconnect(m_windowConnection);
    if (window)
        m_windowConnection = connect(window, &QQuickWindow::afterAnimating, this, &MessageTextParts::look);
}

void MessageTextParts::look()
{
    // Opens the allowance of one new part, which updatePolish spends; further polishes before the
    // next call make none.
    m_madeThisFrame = false;
    // With one part there is nothing to place, but a pending reread means that the count may be
    // stale.
    if (m_heights.count() <= 1 && !m_rereadPending)
        return;
    if (m_more || view() != m_lastView)
        polish();
}

QRectF MessageTextParts::view() const
{
    QQuickWindow *shownIn = window();
    if (!shownIn || !isVisible())
        return {};
    // Starts from the whole window and narrows it by each clipping ancestor; ancestors that do not
    // clip leave it as it is.
    QRectF shown = mapRectFromScene(QRectF(QPointF(0, 0), QSizeF(shownIn->size())));
    for (const QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (item->clip())
            shown &= mapRectFromItem(item, item->clipRect());
    }
    return shown;
}

void MessageTextParts::reread()
{
    m_rereadPending = false;
    const int count = m_layout ? m_layout->partCount() : 1;
    QList<qreal> estimates;
    // A text of one part leaves the estimates empty, so the count of heights is 0 and no part is
    // ever wanted.
    if (count > 1) {
        const QFontMetricsF metrics(m_font);
        estimates.reserve(count);
        // Part 0 is estimated too, so that indexes equal part numbers.
        for (int part = 0; part < count; ++part)
            estimates.append(estimatedPartHeight(m_layout->partText(part), metrics, width()));
    }
    m_heights.reset(estimates);
}

void MessageTextParts::measureMade()
{
    m_heights.measure(0, m_firstHeight);
    const QList<QQuickItem *> children = childItems();
    for (const QQuickItem *child : children) {
        // A child without this property answers an invalid variant and is passed over. A number
        // past the current count is ignored by measure.
        const QVariant part = child->property("part");
        if (part.isValid() && part.toInt() > 0)
            m_heights.measure(part.toInt(), child->implicitHeight());
    }
}

qreal MessageTextParts::topOf(int part) const
{
    // This item begins under the first part, so part 1 stands at 0.
    return m_heights.top(part) - m_heights.heightOf(0);
}

QList<int> MessageTextParts::partsMeeting(qreal from, qreal to) const
{
    const qreal offset = m_heights.heightOf(0);
    // The heights count from the top of part 0: when that is 200 high, [50, 300) here is [250,
    // 500) there. A range that reaches above this item can meet part 0, which is not made here.
    QList<int> parts = m_heights.meeting(from + offset, to + offset);
    parts.removeAll(0);
    return parts;
}

void MessageTextParts::updatePolish()
{
    // Rereading discards the measured heights, so it has to come before measureMade, and both
    // before any place is computed.
    if (m_rereadPending)
        reread();
    measureMade();

    const QRectF shown = view();
    m_lastView = shown;
    QList<int> wanted;
    QList<int> inView;
    // Without a view both lists stay empty, and only held parts survive.
    if (!shown.isEmpty() && width() > 0) {
        // A view from 400 to 1000 has a margin of 300, so parts from 100 to 1300 are wanted.
        const qreal margin = shown.height() / 2;
        wanted = partsMeeting(shown.top() - margin, shown.bottom() + margin);
        inView = partsMeeting(shown.top(), shown.bottom());
    }

    QSet<int> held;
    const QList<QQuickItem *> children = childItems();
    for (const QQuickItem *child : children) {
        if (child->property("held").toBool())
            held.insert(child->property("part").toInt());
    }
    QSet<int> keep;
    // Parts already made stay without using the allowance. The count check drops numbers that a
    // shorter text no longer has.
    for (const MessageTextPlace &place : m_made->rows()) {
        if (place.part < m_heights.count() && (wanted.contains(place.part) || held.contains(place.part)))
            keep.insert(place.part);
    }
    // One new part a frame, those in view first.
    m_more = false;
    for (const QList<int> &candidates : {inView, wanted}) {
        for (const int part : candidates) {
            if (keep.contains(part))
                continue;
            if (m_madeThisFrame) {
                m_more = true;
                break;
            }
            keep.insert(part);
            m_madeThisFrame = true;
        }
    }
    QList<int> parts = keep.values();
    // A QSet has no order; the rows go by part number.
    std::sort(parts.begin(), parts.end());
    QList<MessageTextPlace> next;
    next.reserve(parts.size());
    for (const int part : std::as_const(parts))
        next.append({part, topOf(part)});
    m_made->apply(next);
    // Parts not made count with their estimates, so the height stands for the whole text and not
    // only for the items present.
    setImplicitHeight(m_heights.count() > 1 ? m_heights.total() - m_heights.heightOf(0) : 0);
    // Asks for another frame, since a still window might not draw one and the remaining parts
    // would wait.
    if (m_more && window())
        window()->update();
}

} // namespace vesk
