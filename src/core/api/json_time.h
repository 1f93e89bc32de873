#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QTime>
#include <optional>

// Instants read for sorting and time labels, without building a local date and time per value
// (the costly part of json::instant). Same leniency as json::instant; nothing here throws.
namespace vesk::json {

// Milliseconds since the epoch; absent when the value does not parse.
std::optional<qint64> instantMSecs(const QJsonValue &value);
std::optional<qint64> instantMSecs(const QJsonObject &object, QLatin1StringView key);
// The local time of day at `msecs` since the epoch; the zone's offset is looked up once per
// quarter of an hour of UTC time and kept.
QTime localTimeOfDay(qint64 msecs);

} // namespace vesk::json
