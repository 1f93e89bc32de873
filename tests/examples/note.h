#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk::examples {

// A record as QML reads it: a gadget with MEMBER properties, compared by all its fields.
struct Note {
    Q_GADGET
    QML_VALUE_TYPE(note)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool pinned MEMBER pinned)
public:
    QString id;
    QString text;
    bool pinned = false;

    friend bool operator==(const Note &, const Note &) = default;
};

} // namespace vesk::examples
