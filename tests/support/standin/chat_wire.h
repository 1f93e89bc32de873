#pragma once

// Small helpers the chat endpoints share: instants on the wire, request bodies, failure answers.
#include "standin_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace vesk::standin::wire {

inline QString instant(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

inline QJsonValue instantOrNull(const QDateTime &at)
{
    return at.isValid() ? QJsonValue(instant(at)) : QJsonValue(QJsonValue::Null);
}

// An ISO-8601 text with or without milliseconds; anything else gives an invalid instant.
inline QDateTime readInstant(const QJsonValue &value)
{
    if (!value.isString())
        return {};
    QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(value.toString(), Qt::ISODate);
    return at.isValid() ? at.toUTC() : QDateTime();
}

inline QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

inline Reply badRequest(const QString &code, const QString &message)
{
    return Reply::failure(400, code, message);
}

inline Reply notFound(const QString &code, const QString &message)
{
    return Reply::failure(404, code, message);
}

inline Reply forbidden(const QString &code, const QString &message)
{
    return Reply::failure(403, code, message);
}

inline Reply conflict(const QString &code, const QString &message)
{
    return Reply::failure(409, code, message);
}

// The request body as an object; a body that is not one is a failure the caller answers.
inline bool bodyObject(const Request &request, QJsonObject *body, Reply *failure)
{
    const QJsonValue value = request.json();
    if (request.body.trimmed().isEmpty()) {
        *body = {};
        return true;
    }
    if (!value.isObject()) {
        *failure = badRequest(QStringLiteral("invalid_body"), QStringLiteral("The body must be a JSON object"));
        return false;
    }
    *body = value.toObject();
    return true;
}

// A whole number in [low, high] from a query value; `fallback` when the key is absent.
inline bool queryNumber(const Request &request, const QString &key, int fallback, int low, int high, int *out)
{
    if (!request.query.hasQueryItem(key)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const int value = request.query.queryItemValue(key).toInt(&ok);
    if (!ok || value < low || value > high)
        return false;
    *out = value;
    return true;
}

inline bool isStringList(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString() || entry.toString().isEmpty())
            return false;
    }
    return true;
}

inline QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &entry : value.toArray())
        out.append(entry.toString());
    return out;
}

// At most `length` UTF-16 units, never half a surrogate pair.
inline QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = length;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

inline bool isManager(const QString &role)
{
    return role == QLatin1String("OWNER") || role == QLatin1String("ADMIN");
}

} // namespace vesk::standin::wire
