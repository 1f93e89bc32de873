#pragma once

#include "design/theme/fluent_theme.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The soft shadows under a raised surface. Lay it over the surface's box with negative
// margins of `extent`, below the surface:
//
//     FluentShadow { anchors.fill: card; anchors.margins: -extent; kind: FluentShadow.Dialog; radius: 14 }
//
// Blurs are painted in software, so they look the same with every scene graph backend.
class FluentShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal extent READ extent NOTIFY kindChanged)
public:
    // Each kind is two shadows: an ambient one and a key one.
    enum class Kind { Tooltip, Menu, Dialog };
    Q_ENUM(Kind)

    explicit FluentShadow(QQuickItem *parent = nullptr);

    static std::pair<FluentShadowSpec, FluentShadowSpec> shadowsOf(Kind kind);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    // How far the shadows reach beyond the surface.
    qreal extent() const;

    void paint(QPainter *painter) override;

signals:
    void kindChanged();
    void radiusChanged();

private:
    QImage render(QSize pixels, qreal ratio) const;

    Kind m_kind = Kind::Dialog;
    qreal m_radius = 0;
    QImage m_cache;
    QString m_cacheKey;
};

// `alpha` blurred in place by three box blurs that approximate a Gaussian of `sigma` pixels.
void blurAlpha(QImage &alpha, qreal sigma);

// `image` grown to `target`: its middle row and column repeated, the parts before and after them
// kept as they are.
QImage stretchMiddle(const QImage &image, QSize target);

} // namespace vesk
