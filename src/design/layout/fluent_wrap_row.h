#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Lays its visible children out in a row aligned to the end (the right in left-to-right text),
// `spacing` apart, wrapping onto further lines `lineSpacing` apart when they do not fit. Each
// line keeps the children's order. Used for the action buttons of dialogs and footers.
class FluentWrapRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit FluentWrapRow(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    // Visible children.
    int count() const;

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void countChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> shownChildren() const;

    qreal m_spacing = 8;
    qreal m_lineSpacing = 8;
    int m_count = 0;
};

} // namespace vesk
