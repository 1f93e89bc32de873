#pragma once

#include <QImage>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Lets what the window shows fade out over what replaces it. `capture(area)` takes a picture of
// the window's pixels under `area` (this item when none is given) as they are now, shows it in
// the same place and fades it out over `duration` milliseconds, linearly; whatever changes under
// it meanwhile shows through. With `followTheme` it captures on its own just before every theme
// change, so the whole look moves from the old theme to the new one.
//
//     FluentFadeOut { anchors.fill: parent; duration: 200; followTheme: true }
//
// It takes no input. Without a shown window there is nothing to capture and nothing happens.
// Idle, it has no scene graph node at all (a painted item would hold and clear a buffer the size
// of the window on every update, hidden or not).
class FluentFadeOut : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool followTheme READ followTheme WRITE setFollowTheme NOTIFY followThemeChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    explicit FluentFadeOut(QQuickItem *parent = nullptr);

    int duration() const { return m_duration; }
    void setDuration(int duration);
    bool followTheme() const { return m_followTheme; }
    void setFollowTheme(bool follow);
    bool isRunning() const { return m_fade.state() == QAbstractAnimation::Running; }

    Q_INVOKABLE void capture(QQuickItem *area = nullptr);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

signals:
    void durationChanged();
    void followThemeChanged();
    void runningChanged();

private:
    void finish();

    int m_duration = 200;
    bool m_followTheme = false;
    QImage m_picture;
    // The part of the picture shown, in its pixels, and where it goes, in this item's coordinates.
    QRect m_pictureSource;
    QRectF m_pictureRect;
    // The picture changed since the node last took it.
    bool m_pictureChanged = false;
    QVariantAnimation m_fade;
};

} // namespace vesk
