#include "design/layout/fluent_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <array>
#include <cmath>
#include <vector>

namespace vesk {

namespace {

// A blur radius as a Gaussian's standard deviation.
qreal sigmaOf(qreal blur)
{
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

void boxBlurLine(uchar *line, int count, int stride, int radius, std::vector<uchar> &scratch)
{
    if (radius <= 0 || count <= 0)
        return;
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? scratch[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
        line[i * stride] = uchar(sum / window);
        const int out = i - radius;
        const int in = i + radius + 1;
        sum += (in < count ? scratch[size_t(in)] : 0) - (out >= 0 ? scratch[size_t(out)] : 0);
    }
}

} // namespace

void blurAlpha(QImage &alpha, qreal sigma)
{
    if (sigma <= 0 || alpha.isNull())
        return;
    // Three boxes of this radius have about the variance of the Gaussian.
    const int radius = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<uchar> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < alpha.height(); ++y)
            boxBlurLine(alpha.scanLine(y), alpha.width(), 1, radius, scratch);
        const int stride = int(alpha.bytesPerLine());
        for (int x = 0; x < alpha.width(); ++x)
            boxBlurLine(alpha.bits() + x, alpha.height(), stride, radius, scratch);
    }
}

FluentShadow::FluentShadow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

std::pair<FluentShadowSpec, FluentShadowSpec> FluentShadow::shadowsOf(Kind kind)
{
    switch (kind) {
    case Kind::Tooltip:
        return {{.color = QColor::fromRgba(0x1F000000), .blur = 2},
            {.color = QColor::fromRgba(0x24000000), .offsetY = 4, .blur = 8}};
    case Kind::Menu:
        return {{.color = QColor::fromRgba(0x1F000000), .blur = 2},
            {.color = QColor::fromRgba(0x24000000), .offsetY = 8, .blur = 16}};
    case Kind::Dialog: break;
    }
    return {{.color = QColor::fromRgba(0x33000000), .blur = 8},
        {.color = QColor::fromRgba(0x3D000000), .offsetY = 14, .blur = 28}};
}

void FluentShadow::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    update();
}

void FluentShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

qreal FluentShadow::extent() const
{
    qreal reach = 0;
    const auto [ambient, key] = shadowsOf(m_kind);
    for (const FluentShadowSpec &spec : {ambient, key})
        reach = std::max(
            reach, std::ceil(3 * sigmaOf(spec.blur) + std::max(std::abs(spec.offsetX), std::abs(spec.offsetY))));
    return reach;
}

// The two shadows of a surface inset by the shadows' reach into an image of `pixels`.
QImage FluentShadow::render(QSize pixels, qreal ratio) const
{
    const qreal reach = extent();
    const QSizeF logical = QSizeF(pixels) / ratio;
    const QRectF surface(reach, reach, logical.width() - 2 * reach, logical.height() - 2 * reach);
    // Everything below is in device pixels.
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    const auto [ambient, keyShadow] = shadowsOf(m_kind);
    for (const FluentShadowSpec &spec : {ambient, keyShadow}) {
        QImage alpha(pixels, QImage::Format_Alpha8);
        alpha.fill(0);
        {
            QPainter shape(&alpha);
            shape.setRenderHint(QPainter::Antialiasing);
            shape.scale(ratio, ratio);
            QPainterPath path;
            path.addRoundedRect(surface.translated(spec.offsetX, spec.offsetY), m_radius, m_radius);
            shape.fillPath(path, Qt::black);
        }
        blurAlpha(alpha, sigmaOf(spec.blur) * ratio);
        QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(spec.color);
        {
            QPainter mask(&tinted);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            mask.drawImage(0, 0, alpha);
        }
        out.drawImage(0, 0, tinted);
    }
    return result;
}

void FluentShadow::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    const QString key = QStringLiteral("%1x%2@%3:%4:%5")
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(ratio)
                            .arg(int(m_kind))
                            .arg(m_radius);
    if (key != m_cacheKey) {
        // Away from the corners every row (and column) of the shadows is the same: blur a box
        // just big enough for the corners and stretch its middle line, so the cost does not
        // grow with the surface.
        const int corner = int(std::ceil((2 * extent() + m_radius) * ratio)) + 2;
        const QSize compact(std::min(pixels.width(), 2 * corner + 1), std::min(pixels.height(), 2 * corner + 1));
        const QImage small = render(compact, ratio);
        m_cache = compact == pixels ? small : stretchMiddle(small, pixels);
        m_cacheKey = key;
    }
    painter->drawImage(QRectF(QPointF(0, 0), size()), m_cache);
}

// `image` at `target` size: its middle row and column repeated, its four corners kept.
QImage stretchMiddle(const QImage &image, QSize target)
{
    QImage result(target, image.format());
    result.fill(Qt::transparent);
    QPainter out(&result);
    out.setCompositionMode(QPainter::CompositionMode_Source);
    const auto cuts = [](int from, int to) {
        const int edge = from / 2;
        // Source and target spans: start, middle (one line stretched), end.
        return std::array<std::pair<QPoint, QPoint>, 3>{
            std::pair{QPoint(0, edge), QPoint(0, edge)},
            std::pair{QPoint(edge, 1), QPoint(edge, to - 2 * edge)},
            std::pair{QPoint(from - edge, edge), QPoint(to - edge, edge)},
        };
    };
    const auto columns = cuts(image.width(), target.width());
    const auto rows = cuts(image.height(), target.height());
    for (const auto &[sourceX, targetX] : columns)
        for (const auto &[sourceY, targetY] : rows) {
            if (targetX.y() <= 0 || targetY.y() <= 0 || sourceX.y() <= 0 || sourceY.y() <= 0)
                continue;
            out.drawImage(QRect(targetX.x(), targetY.x(), targetX.y(), targetY.y()), image,
                QRect(sourceX.x(), sourceY.x(), sourceX.y(), sourceY.y()));
        }
    return result;
}

} // namespace vesk
