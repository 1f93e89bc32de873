#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace vesk {

// The service's answer read as one object: an empty or blank body is {}; an object is itself,
// with no envelope key unwrapped; anything else throws ApiFailure(malformed).
QJsonObject envelopeObject(const QJsonValue &body);

// The answer read as a list of objects: an empty or blank body is []; a list keeps its objects
// and drops other elements; an object gives the first non-null of "content", "items", "data",
// which must itself be a list; anything else throws ApiFailure(malformed).
QList<QJsonObject> envelopeList(const QJsonValue &body);

} // namespace vesk
