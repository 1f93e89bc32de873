#pragma once

#include "features/chat/presentation/messages/message_text_layout.h"
#include "features/chat/presentation/messages/message_text_part_list.h"

#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The parts after the first of a long message text, one under the other, made only near what
// the window shows of them: the parts that meet the view (the clipping items above this one,
// the window) and half its height beyond each end. Parts are made one per frame, those in view
// first, so that no turn of the event loop lays out more than one; a part that leaves that band
// goes, unless it holds the keyboard or its menu (`held`). The parts not made stand as high as
// their text is estimated to need; a made part's own height replaces the estimate and corrects
// the others'. The delegates are the Repeater's children of this item: each stands at its
// row's `top` and has `part`, `held` and its height as its own properties.
class MessageTextParts : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The first part's layout, which reads the whole text.
    Q_PROPERTY(vesk::MessageTextLayout *layout READ layout WRITE setLayout NOTIFY layoutChanged)
    // The first part's height, which stands above this item.
    Q_PROPERTY(qreal firstHeight READ firstHeight WRITE setFirstHeight NOTIFY firstHeightChanged)
    // The text's font, for the estimates.
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QAbstractItemModel *made READ made CONSTANT)
    Q_PROPERTY(int madeCount READ madeCount NOTIFY madeCountChanged)
public:
    explicit MessageTextParts(QQuickItem *parent = nullptr);

    MessageTextLayout *layout() const { return m_layout; }
    void setLayout(MessageTextLayout *layout);
    qreal firstHeight() const { return m_firstHeight; }
    void setFirstHeight(qreal height);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QAbstractItemModel *made() const { return m_made; }
    int madeCount() const { return m_made->rowCount(); }

signals:
    void layoutChanged();
    void firstHeightChanged();
    void fontChanged();
    void madeCountChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void rereadSoon();
    void watchWindow(QQuickWindow *window);
    void look();
    void reread();
    void measureMade();
    // What the window shows of the clipping items above, in this item's coordinates; empty
    // when nothing.
    QRectF view() const;
    // Parts (1 and up) meeting [from, to) of this item.
    QList<int> partsMeeting(qreal from, qreal to) const;
    qreal topOf(int part) const;

    QPointer<MessageTextLayout> m_layout;
    QMetaObject::Connection m_layoutConnection;
    QMetaObject::Connection m_windowConnection;
    qreal m_firstHeight = 0;
    QFont m_font;
    MessageTextPartList *m_made = nullptr;
    // Index = part number, the first included.
    MessageTextPartHeights m_heights;
    bool m_rereadPending = true;
    // The first part is made with the text: the others from the next frame on.
    bool m_madeThisFrame = true;
    bool m_more = false;
    QRectF m_lastView;
};

} // namespace vesk
