#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace vesk::janus {

// One entry of a publisher list in the gateway's video-room events.
struct PublisherEntry {
    qint64 feed = 0;
    QString display; // without the "#screen" ending
    bool isScreenPublisher = false;
    QStringList mids; // the non-empty mids, in announced order
    QHash<QString, QString> descriptions; // mid -> non-empty description
    QList<bool> screenFlags; // one per announced video stream (every stream when none is typed)
    int streamCount = 0;

    // Throws JanusFormatError when the entry has no numeric "id".
    static PublisherEntry parse(const QJsonObject &entry);
};

} // namespace vesk::janus
