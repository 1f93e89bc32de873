#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// Texts of the message list that depend on values, in the active language.
class MessageTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit MessageTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString systemLine(
        bool french, const QString &actor, const QString &type, const QVariant &target) const;
    // "" without a size (a negative one).
    Q_INVOKABLE QString sizeText(bool french, double bytes) const;
    Q_INVOKABLE QString readersCount(bool french, int readers) const;
    // The text holds something besides white space (looked at up to its first such character).
    Q_INVOKABLE bool hasText(const QString &text) const;
    // `attachments`: the message's attachments role ({name, ...} each).
    Q_INVOKABLE QString spokenLine(bool french, const QString &sender, const QString &time, const QString &text,
        bool deleted, const QVariantList &attachments) const;
    // The first link of a message's text to preview ("https://" put before "www."), or "".
    Q_INVOKABLE QString linkIn(const QString &text) const;
    Q_INVOKABLE double bubbleMaxWidth(double available, double horizontalPadding) const;
    Q_INVOKABLE double goToContentY(
        double entryY, double entryHeight, double viewportHeight, double minY, double maxY) const;
    Q_INVOKABLE QRectF popoverPlacement(const QRectF &anchor, const QSizeF &overlay) const;
    // `room`: {mine, contentLeft, contentRight, contentTop, headerLeft, headerRight, headerTop,
    // entryWidth, entryHeight, viewTop, viewBottom} (see thread::HoverBarRoom).
    Q_INVOKABLE QPointF hoverBarPlacement(const QVariantMap &room, double barWidth, double barHeight) const;
};

} // namespace vesk
