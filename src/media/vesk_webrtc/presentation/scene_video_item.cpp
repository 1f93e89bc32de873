#include "scene_video_item.h"

#include "video_fit.h"

#include <QImage>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

namespace vesk::webrtc {

namespace {

// The picture's memory as an image, without a copy: the image keeps the frame mapped until the
// texture made from it has been uploaded and let it go (on the render thread).
QImage imageSharingFrame(const QVideoFrame &frame)
{
    auto *held = new QVideoFrame(frame);
    if (!held->map(QVideoFrame::ReadOnly)) {
        delete held;
        return {};
    }
    return QImage(
        held->bits(0), held->width(), held->height(), held->bytesPerLine(0), QImage::Format_RGBX8888,
        [](void *info) {
            auto *mapped = static_cast<QVideoFrame *>(info);
            mapped->unmap();
            delete mapped;
        },
        held);
}

// One picture: a rectangle of the opaque texture made from it, which the node owns.
class PictureNode : public QSGGeometryNode {
public:
    PictureNode()
    {
        setGeometry(&geometry);
        setMaterial(&material);
    }
    ~PictureNode() override { delete material.texture(); }

    QSGGeometry geometry{QSGGeometry::defaultAttributes_TexturedPoint2D(), 4};
    QSGOpaqueTextureMaterial material;
};

} // namespace

SceneVideoItem::SceneVideoItem(QQuickItem *parent) : QQuickItem(parent), m_sink(new QVideoSink(this))
{
    setFlag(ItemHasContents);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame;
        m_newFrame = true;
        update();
    });
}

void SceneVideoItem::setContain(bool contain)
{
    if (contain == m_contain)
        return;
    m_contain = contain;
    emit containChanged();
    update();
}

void SceneVideoItem::setMirror(bool mirror)
{
    if (mirror == m_mirror)
        return;
    m_mirror = mirror;
    emit mirrorChanged();
    update();
}

void SceneVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *SceneVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(old);
    if (!m_frame.isValid() || m_frame.pixelFormat() != QVideoFrameFormat::Format_RGBA8888 || width() <= 0
        || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PictureNode;
    if (m_newFrame || !node->material.texture()) {
        const QImage image = imageSharingFrame(m_frame);
        if (image.isNull()) {
            delete node;
            return nullptr;
        }
        // The one it replaces goes now (the renderer keeps what a frame in flight still reads).
        delete node->material.texture();
        node->material.setTexture(window()->createTextureFromImage(image, QQuickWindow::TextureIsOpaque));
        m_newFrame = false;
    }
    QSGTexture *texture = node->material.texture();
    const QSizeF picture = texture->textureSize();
    const QRectF area = boundingRect();
    const QRectF target = fittedPictureRect(picture, area.size(), m_contain);
    // Only the part inside the item is drawn: the matching part of the picture, in its pixels.
    const QRectF shown = target.intersected(area);
    const qreal scale = picture.width() / target.width();
    QRectF source((shown.x() - target.x()) * scale, (shown.y() - target.y()) * scale, shown.width() * scale,
        shown.height() * scale);
    QRectF coordinates = texture->convertToNormalizedSourceRect(source);
    if (m_mirror) {
        // Mirrored: the picture's right edge on the left, the same part of it shown.
        coordinates = QRectF(1 - coordinates.left(), coordinates.top(), -coordinates.width(), coordinates.height());
    }
    QSGGeometry::updateTexturedRectGeometry(&node->geometry, shown, coordinates);
    node->material.setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

} // namespace vesk::webrtc
