/*
 * Reads one publisher object of a gateway event into a PublisherEntry. Only the lack of a numeric
 * id is refused; other absent or mistyped fields fall back to a default, so one odd field does not
 * lose the publisher. The streams are walked twice, because whether an untyped stream gets a
 * screen flag depends on whether any stream of the entry has a type.
 */
#include "publisher_entry.h"

#include "transport/janus_error.h"

#include <QJsonArray>

namespace vesk::janus {

namespace {

const QString screenSuffix = QStringLiteral("#screen");

// A mid sent as the number 0 and one sent as the text "0" give the same key; null, arrays and
// objects give an empty text, which parse() skips.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Whole numbers stay exact even beyond 2^53; a fraction such as 1.5 takes the fallback and
    // gives 1.
    if (value.isDouble())
        return QString::number(value.toInteger(qint64(value.toDouble())));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

PublisherEntry PublisherEntry::parse(const QJsonObject &entry)
{
    const QJsonValue id = entry.value(QLatin1String("id"));
    if (!id.isDouble())
        throw JanusFormatError(QStringLiteral("a publisher without a numeric id"));
    PublisherEntry publisher;
    publisher.feed = id.toInteger(qint64(id.toDouble()));
    const QJsonValue display = entry.value(QLatin1String("display"));
    publisher.display = display.isString() ? display.toString() : QStringLiteral("unknown");
    if (publisher.display.endsWith(screenSuffix)) {
        publisher.display.chop(screenSuffix.size());
        publisher.isScreenPublisher = true;
    }
    const QJsonValue talking = entry.value(QLatin1String("talking"));
    if (talking.isBool())
        publisher.talking = talking.toBool();
    const QJsonValue streams = entry.value(QLatin1String("streams"));
    if (!streams.isArray())
        return publisher;
    QList<QJsonObject> objects;
    for (const QJsonValue &stream : streams.toArray())
        if (stream.isObject())
            objects << stream.toObject();
    publisher.streamCount = int(objects.size());
    bool typed = false;
    for (const QJsonObject &stream : objects) {
        const QString mid = textOf(stream.value(QLatin1String("mid")));
        const QString description = stream.value(QLatin1String("description")).toString();
        if (!mid.isEmpty()) {
            publisher.mids << mid;
            if (!description.isEmpty())
                publisher.descriptions.insert(mid, description);
        }
        typed = typed || !stream.value(QLatin1String("type")).toString().isEmpty();
    }
    for (const QJsonObject &stream : objects) {
        // Types "audio", "video" and none give one flag; three streams without any type give
        // three.
        if (typed && stream.value(QLatin1String("type")).toString() != QLatin1String("video"))
            continue;
        const QString description = stream.value(QLatin1String("description")).toString();
        const int mindex = stream.value(QLatin1String("mindex")).toInt(0);
        // A missing mindex reads as 0, which leaves the decision to the description.
        publisher.screenFlags << (description.contains(QLatin1String("screen")) || mindex >= 2);
    }
    return publisher;
}

} // namespace vesk::janus
