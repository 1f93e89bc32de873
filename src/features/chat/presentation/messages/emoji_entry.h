#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// One of the workspace's custom emojis as the menus list it; `url` is "" without a picture.
struct EmojiEntry {
    Q_GADGET
    QML_VALUE_TYPE(emojiEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString shortcode MEMBER shortcode)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString id;
    QString shortcode;
    QString url;

    friend bool operator==(const EmojiEntry &, const EmojiEntry &) = default;
};

} // namespace vesk
