/*
 * Turns character spans of a laid out text document into rectangles, and finds the height at which
 * its first m_maxLines lines end. Setters, width changes and the document's own signals lead to
 * relayoutSoon, which folds them into one relayout on the next turn of the event loop. relayout
 * reads the finished layout, compares its results with the members and signals only real changes.
 */
#include "features/chat/presentation/messages/message_text_overlay.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

namespace vesk {

MessageTextOverlay::MessageTextOverlay(QQuickItem *parent) : QQuickItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &MessageTextOverlay::relayoutSoon);
}

void MessageTextOverlay::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    // The former document may live on: without this its changes would still cause relayouts here.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_document = document;
    if (document && document->textDocument()) {
        QTextDocument *text = document->textDocument();
        m_connections.append(connect(text, &QTextDocument::contentsChanged, this, &MessageTextOverlay::relayoutSoon));
        if (QAbstractTextDocumentLayout *layout = text->documentLayout()) {
            m_connections.append(connect(
                layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, &MessageTextOverlay::relayoutSoon));
            m_connections.append(
                connect(layout, &QAbstractTextDocumentLayout::update, this, &MessageTextOverlay::relayoutSoon));
        }
    }
    emit documentChanged();
    relayoutSoon();
}

void MessageTextOverlay::setSpans(const QVariantList &spans)
{
    // Compared by value, so a new list with equal spans causes no work.
    if (m_spans == spans)
        return;
    m_spans = spans;
    emit spansChanged();
    relayoutSoon();
}

void MessageTextOverlay::setMaxLines(int lines)
{
    if (m_maxLines == lines)
        return;
    m_maxLines = lines;
    emit maxLinesChanged();
    relayoutSoon();
}

QVariantList MessageTextOverlay::boxes() const
{
    QVariantList out;
    out.reserve(m_boxes.size());
    for (const QRectF &box : m_boxes)
        out.append(box);
    return out;
}

// The view lays its text out after the changes that tell us; look once it has.
void MessageTextOverlay::relayoutSoon()
{
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    // With this item as context, the call is dropped if the item is destroyed first. The flag
    // falls before relayout runs, so that a change caused by its signals can schedule another
    // pass.
    QTimer::singleShot(0, this, [this] {
        m_relayoutPending = false;
        relayout();
    });
}

void MessageTextOverlay::relayout()
{
    QList<QRectF> boxes;
    QTextDocument *text = m_document ? m_document->textDocument() : nullptr;
    QAbstractTextDocumentLayout *layout = text ? text->documentLayout() : nullptr;
    if (layout) {
        for (const QVariant &value : std::as_const(m_spans)) {
            const QVariantMap span = value.toMap();
            // The end is exclusive. A missing key reads as 0, so an empty map gives no box.
            const int start = span.value(QStringLiteral("start")).toInt();
            const int end = span.value(QStringLiteral("end")).toInt();
            // A start beyond the text finds an invalid block, which ends the loop at once.
            for (QTextBlock block = text->findBlock(start); block.isValid() && block.position() < end;
                 block = block.next()) {
                const QTextLayout *lines = block.layout();
                if (!lines)
                    continue;
                // Lines are placed relative to their block; the origin carries them into the
                // document's coordinates.
                const QPointF origin = layout->blockBoundingRect(block).topLeft();
                for (int i = 0; i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    // A block at 10 with a line at 5 of length 8 covers [15, 23): a span [12, 18)
                    // takes [15, 18) of it, measured at 5 and 8 within the block.
                    const int lineStart = block.position() + line.textStart();
                    const int lineEnd = lineStart + line.textLength();
                    const int from = qMax(start, lineStart);
                    const int to = qMin(end, lineEnd);
                    if (from >= to)
                        continue;
                    const qreal left = line.cursorToX(from - block.position());
                    const qreal right = line.cursorToX(to - block.position());
                    boxes.append(
                        QRectF(origin.x() + left - 2, origin.y() + line.y() + 1, right - left + 4, line.height() - 2));
                }
            }
        }
    }
    qreal cutHeight = layout ? layout->documentSize().height() : 0;
    bool cut = false;
    if (layout && m_maxLines > 0) {
        int seen = 0;
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            if (!lines)
                continue;
            if (seen + lines->lineCount() < m_maxLines) {
                seen += lines->lineCount();
                continue;
            }
            const QTextLine last = lines->lineAt(m_maxLines - seen - 1);
            const qreal bottom = layout->blockBoundingRect(block).top() + last.y() + last.height();
            // The half unit keeps rounding differences from counting as a cut.
            cut = bottom < cutHeight - 0.5;
            if (cut)
                cutHeight = std::ceil(bottom);
            break;
        }
    }
    // qFuzzyCompare is relative and fails near 0; adding 1 to both sides makes a height of 0
    // comparable.
    if (cut != m_cut || !qFuzzyCompare(cutHeight + 1, m_cutHeight + 1)) {
        m_cut = cut;
        m_cutHeight = cutHeight;
        emit cutHeightChanged();
    }
    if (boxes == m_boxes)
        return;
    m_boxes = boxes;
    emit boxesChanged();
}

} // namespace vesk
