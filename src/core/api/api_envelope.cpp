/*
 * Both readers test for an empty body first, so null, undefined and blank text give an empty
 * result instead of reaching the malformed failure at the end, as a number or other text does.
 */
#include "core/api/api_envelope.h"

#include "core/api/api_failure.h"
#include "core/api/json_read.h"

#include <QJsonArray>

namespace vesk {

namespace {

bool isEmptyBody(const QJsonValue &body)
{
    return body.isNull() || body.isUndefined() || (body.isString() && body.toString().trimmed().isEmpty());
}

} // namespace

QJsonObject envelopeObject(const QJsonValue &body)
{
    if (isEmptyBody(body))
        return {};
    if (body.isObject())
        return body.toObject();
    throw ApiFailure(ApiFailureKind::malformed);
}

QList<QJsonObject> envelopeList(const QJsonValue &body)
{
    if (isEmptyBody(body))
        return {};
    if (body.isArray())
        return json::objects(body.toArray());
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        // The first non-null key decides: {"content": null, "items": []} gives an empty list, but
        // {"content": {}, "items": []} throws, because "items" is never tried.
        for (const auto *key : {"content", "items", "data"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (value.isNull() || value.isUndefined())
                continue;
            if (value.isArray())
                return json::objects(value.toArray());
            break;
        }
    }
    throw ApiFailure(ApiFailureKind::malformed);
}

} // namespace vesk
