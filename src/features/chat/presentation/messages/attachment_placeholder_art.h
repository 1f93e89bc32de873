#pragma once

#include "features/chat/presentation/messages/message_thread.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The art an image attachment shows until (or unless) its picture arrives: a pale page in a hue
// of its own, a banner and a few bars, the same for the same name.
class AttachmentPlaceholderArt : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // Round corners of the painted area.
    Q_PROPERTY(qreal cornerRadius MEMBER m_cornerRadius NOTIFY nameChanged)
public:
    explicit AttachmentPlaceholderArt(QQuickItem *parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString &name);
    void paint(QPainter *painter) override;

signals:
    void nameChanged();

private:
    QString m_name;
    qreal m_cornerRadius = 0;
    thread::PlaceholderArt m_art;
};

} // namespace vesk
