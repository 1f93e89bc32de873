#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The people who reacted to a message with one emoji.
struct ReactionGroup {
    Q_GADGET
    QML_VALUE_TYPE(reactionGroup)
    Q_PROPERTY(QString emoji MEMBER emoji)
    // The emoji and how many reacted with it ("👍  2").
    Q_PROPERTY(QString heading MEMBER heading)
    // A name is "" for a person the directory does not know.
    Q_PROPERTY(QStringList names MEMBER names)
public:
    QString emoji;
    QString heading;
    QStringList names;

    friend bool operator==(const ReactionGroup &, const ReactionGroup &) = default;
};

} // namespace vesk
