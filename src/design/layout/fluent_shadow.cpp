#include "design/layout/fluent_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk {

namespace {

// A blur radius as a Gaussian's standard deviation.
qreal sigmaOf(qreal blur)
{
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// A box's sum divided by its width, by a multiplication: exact for every sum of at most 255 times
// the width, as long as 255 * width * width stays below 2^32.
class BoxDivider {
public:
    explicit BoxDivider(int window) : m_factor(std::uint32_t((std::uint64_t(1) << 32) / std::uint64_t(window) + 1)) { }
    uchar operator()(std::uint32_t sum) const { return uchar((std::uint64_t(sum) * m_factor) >> 32); }

private:
    // Below 2^32 for every window of 2 or more.
    std::uint32_t m_factor;
};

// Each row blurred by a box of `radius`, outside the image counting as 0.
void boxBlurRows(QImage &alpha, int radius, std::vector<uchar> &scratch)
{
    const int width = alpha.width();
    const BoxDivider divide(2 * radius + 1);
    // The row with `radius` zeros on its left and `radius + 1` on its right, so no step tests a bound.
    scratch.assign(size_t(width + 2 * radius + 1), 0);
    for (int y = 0; y < alpha.height(); ++y) {
        uchar *const line = alpha.scanLine(y);
        std::copy(line, line + width, scratch.begin() + radius);
        std::uint32_t sum = 0;
        for (int i = 0; i < 2 * radius + 1; ++i)
            sum += scratch[size_t(i)];
        for (int x = 0; x < width; ++x) {
            line[x] = divide(sum);
            sum += scratch[size_t(x + 2 * radius + 1)];
            sum -= scratch[size_t(x)];
        }
    }
}

// Each column blurred by a box of `radius`, a whole row at a time so memory is read in order.
void boxBlurColumns(QImage &alpha, int radius, std::vector<uchar> &scratch, std::vector<std::uint32_t> &sums)
{
    const int width = alpha.width();
    const int height = alpha.height();
    const BoxDivider divide(2 * radius + 1);
    scratch.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(alpha.constScanLine(y), alpha.constScanLine(y) + width, scratch.begin() + ptrdiff_t(y) * width);
    const auto row = [&](int y) { return scratch.data() + ptrdiff_t(y) * width; };
    sums.assign(size_t(width), 0);
    for (int y = 0; y <= std::min(radius, height - 1); ++y)
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += row(y)[x];
    for (int y = 0; y < height; ++y) {
        uchar *const line = alpha.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = divide(sums[size_t(x)]);
        if (y + radius + 1 < height) {
            const uchar *const entering = row(y + radius + 1);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += entering[x];
        }
        if (y - radius >= 0) {
            const uchar *const leaving = row(y - radius);
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] -= leaving[x];
        }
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
    std::vector<std::uint32_t> sums;
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(alpha, radius, scratch);
        boxBlurColumns(alpha, radius, scratch, sums);
    }
}

FluentShadow::FluentShadow(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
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

QSize FluentShadow::compactPixels(QSize pixels, qreal ratio) const
{
    // Away from the corners every row (and column) of the shadows is the same.
    const int corner = int(std::ceil((2 * extent() + m_radius) * ratio)) + 2;
    return {std::min(pixels.width(), 2 * corner + 1), std::min(pixels.height(), 2 * corner + 1)};
}

std::array<std::array<int, 4>, 3> stretchSpans(int from, int to)
{
    if (from >= to)
        return {{{0, from, 0, from}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    const int edge = from / 2;
    return {{{0, edge, 0, edge}, {edge, 1, edge, to - 2 * edge}, {from - edge, edge, to - edge, edge}}};
}

namespace {

// The shadow's texture, made again only when what it shows changes, and the nine pieces that
// draw it: corners, edges and middle.
class ShadowNode : public QSGNode {
public:
    std::unique_ptr<QSGTexture> texture;
    QString key;
    std::array<QSGImageNode *, 9> pieces{};
};

} // namespace

QSGNode *FluentShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *const view = window();
    const qreal ratio = view ? view->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (!view || pixels.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<ShadowNode *>(old);
    if (!node) {
        node = new ShadowNode;
        for (QSGImageNode *&piece : node->pieces) {
            piece = view->createImageNode();
            // Whole device pixels, copied or repeated, never blended with their neighbours.
            piece->setFiltering(QSGTexture::Nearest);
            node->appendChildNode(piece);
        }
    }
    const QSize compact = compactPixels(pixels, ratio);
    const QString key = QStringLiteral("%1x%2@%3:%4:%5")
                            .arg(compact.width())
                            .arg(compact.height())
                            .arg(ratio)
                            .arg(int(m_kind))
                            .arg(m_radius);
    if (key != node->key) {
        node->texture.reset(view->createTextureFromImage(render(compact, ratio)));
        node->key = key;
    }
    const auto columns = stretchSpans(compact.width(), pixels.width());
    const auto rows = stretchSpans(compact.height(), pixels.height());
    for (size_t column = 0; column < 3; ++column)
        for (size_t row = 0; row < 3; ++row) {
            const auto &[sourceX, sourceWidth, targetX, targetWidth] = columns[column];
            const auto &[sourceY, sourceHeight, targetY, targetHeight] = rows[row];
            QSGImageNode *piece = node->pieces[row * 3 + column];
            piece->setTexture(node->texture.get());
            piece->setSourceRect(QRectF(sourceX, sourceY, sourceWidth, sourceHeight));
            piece->setRect(QRectF(targetX, targetY, targetWidth, targetHeight).isEmpty()
                    ? QRectF()
                    : QRectF(targetX / ratio, targetY / ratio, targetWidth / ratio, targetHeight / ratio));
        }
    return node;
}

void FluentShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace vesk
