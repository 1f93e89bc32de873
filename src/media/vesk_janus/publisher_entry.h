#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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
    // Whether the gateway hears them speak, where the room reports speakers; it says so only when
    // that changes, so a list is the only word on someone who spoke before we came.
    std::optional<bool> talking;

    // Throws JanusFormatError when the entry has no numeric "id".
    static PublisherEntry parse(const QJsonObject &entry);
};

} // namespace vesk::janus
