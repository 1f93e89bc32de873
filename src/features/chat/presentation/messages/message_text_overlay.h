#pragma once

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// What a message text needs of its view's own text layout: where the boxes of code runs stand
// under the text (one around each line a run takes), which the view draws as rectangles, and
// the height of the first `maxLines` lines, where a cut text ends. It paints nothing itself: a
// painted item as large as a long text's part costs a picture of that size at every change.
class MessageTextOverlay : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QVariantList spans READ spans WRITE setSpans NOTIFY spansChanged)
    // The boxes (rectangles in this item's coordinates), and how many.
    Q_PROPERTY(QVariantList boxes READ boxes NOTIFY boxesChanged)
    Q_PROPERTY(int boxCount READ boxCount NOTIFY boxesChanged)
    // 0: no limit.
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines NOTIFY maxLinesChanged)
    // The height of the first `maxLines` lines, or of the whole text when it has no more.
    Q_PROPERTY(qreal cutHeight READ cutHeight NOTIFY cutHeightChanged)
    Q_PROPERTY(bool cut READ isCut NOTIFY cutHeightChanged)
public:
    explicit MessageTextOverlay(QQuickItem *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QVariantList spans() const { return m_spans; }
    void setSpans(const QVariantList &spans);
    QVariantList boxes() const;
    int boxCount() const { return int(m_boxes.size()); }
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    qreal cutHeight() const { return m_cutHeight; }
    bool isCut() const { return m_cut; }

signals:
    void documentChanged();
    void spansChanged();
    void boxesChanged();
    void maxLinesChanged();
    void cutHeightChanged();

private:
    void relayoutSoon();
    void relayout();

    QPointer<QQuickTextDocument> m_document;
    QList<QMetaObject::Connection> m_connections;
    QVariantList m_spans;
    QList<QRectF> m_boxes;
    int m_maxLines = 0;
    qreal m_cutHeight = 0;
    bool m_cut = false;
    bool m_relayoutPending = false;
};

} // namespace vesk
