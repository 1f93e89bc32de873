#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesk {

class AvatarFetch;

// The round (or rounded square) face of an avatar: the initials of `name` on its colours, or
// the photo at `photoUrl` once it has loaded. The photo is fetched at the size shown; while it
// loads, or when it fails, the initials stay.
class AvatarDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool square READ square WRITE setSquare NOTIFY squareChanged)
    Q_PROPERTY(QUrl photoUrl READ photoUrl WRITE setPhotoUrl NOTIFY photoUrlChanged)
    Q_PROPERTY(bool photoShown READ photoShown NOTIFY photoShownChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY nameChanged)
public:
    explicit AvatarDisc(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool square() const { return m_square; }
    void setSquare(bool square);
    QUrl photoUrl() const { return m_photoUrl; }
    void setPhotoUrl(const QUrl &url);
    bool photoShown() const { return !m_photo.isNull(); }
    QString initials() const;

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void squareChanged();
    void photoUrlChanged();
    void photoShownChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void loadPhoto();
    void setPhoto(const QImage &photo);

    QString m_name;
    bool m_square = false;
    QUrl m_photoUrl;
    QImage m_photo;
    QUrl m_photoSource; // the address m_photo came from
    QPointer<AvatarFetch> m_fetch;
};

// The avatar of a group: up to three people's initials in slices of one circle, on `ringColor`.
class AvatarGroupDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList names READ names WRITE setNames NOTIFY namesChanged)
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor NOTIFY ringColorChanged)
public:
    explicit AvatarGroupDisc(QQuickItem *parent = nullptr);

    QStringList names() const { return m_names; }
    void setNames(const QStringList &names);
    QColor ringColor() const { return m_ringColor; }
    void setRingColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void namesChanged();
    void ringColorChanged();

private:
    QStringList m_names;
    QColor m_ringColor = Qt::white;
};

} // namespace vesk
