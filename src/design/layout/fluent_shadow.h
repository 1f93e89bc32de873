#pragma once

#include "design/theme/fluent_theme.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace vesk {

// The soft shadows under a raised surface. Lay it over the surface's box with negative
// margins of `extent`, below the surface:
//
//     FluentShadow { anchors.fill: card; anchors.margins: -extent; kind: FluentShadow.Dialog; radius: 14 }
//
// Blurs are painted in software, so they look the same with every scene graph backend. Only a
// box just big enough for the corners is blurred, into one small texture; the scene graph draws
// its corners as they are and stretches its middle lines, so neither the cost nor the memory
// grows with the surface.
class FluentShadow : public QQuickItem {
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

signals:
    void kindChanged();
    void radiusChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // The blurred box of `pixels`, in device pixels: the whole shadow when the surface is small
    // enough, else the box of its corners.
    QSize compactPixels(QSize pixels, qreal ratio) const;
    QImage render(QSize pixels, qreal ratio) const;

    Kind m_kind = Kind::Dialog;
    qreal m_radius = 0;
};

// `alpha` blurred in place by three box blurs that approximate a Gaussian of `sigma` pixels.
void blurAlpha(QImage &alpha, qreal sigma);

// How an image of `from` pixels along one axis covers `to` pixels: the first half kept, the
// middle line repeated, the last half kept. Each span is (source start, source length, target
// start, target length); spans with nothing to draw have a length of 0.
std::array<std::array<int, 4>, 3> stretchSpans(int from, int to);

} // namespace vesk
