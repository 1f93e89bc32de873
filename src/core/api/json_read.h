#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <utility>

// The lenient reading of the service's JSON that every repository uses: a missing or mistyped
// string is the empty text, identifiers are compared as text (a number becomes its digits),
// enumeration values are upper-cased before they are matched, and nothing here ever throws.
namespace vesk::json {

// The value as text: a string as it is, a whole number without decimals, another number in
// its shortest form, a boolean as "true"/"false"; null, missing, objects and lists give "".
QString textForm(const QJsonValue &value);
// The text form of any value: as textForm, with objects and lists as their compact JSON and
// null as "null" (for values that are only looked into, never shown).
QString anyText(const QJsonValue &value);

// The string under `key`, or "" when it is missing or not a string.
QString text(const QJsonObject &object, QLatin1StringView key);
// The string under `key` when it is a string that is not blank after trimming; else absent.
std::optional<QString> optionalText(const QJsonObject &object, QLatin1StringView key);
// An identifier: the text form of the value (a number becomes its digits), "" when absent.
QString id(const QJsonObject &object, QLatin1StringView key);

// True only for the JSON value true.
bool flag(const QJsonObject &object, QLatin1StringView key);
// A whole number, or `fallback` when the value is not a number with no fractional part.
qint64 integer(const QJsonObject &object, QLatin1StringView key, qint64 fallback = 0);
std::optional<qint64> optionalInteger(const QJsonObject &object, QLatin1StringView key);
// A number truncated towards zero, or absent.
std::optional<qint64> truncatedNumber(const QJsonObject &object, QLatin1StringView key);

QJsonObject object(const QJsonObject &object, QLatin1StringView key); // {} unless an object
QJsonArray list(const QJsonObject &object, QLatin1StringView key); // [] unless a list
QList<QJsonObject> objects(const QJsonArray &list); // the elements that are objects
// A JSON text that holds an object; absent for malformed text or any other value.
std::optional<QJsonObject> objectFromText(const QByteArray &text);

// An enumeration value: the text upper-cased and looked up in `table` of {wire name, value};
// `fallback` when nothing matches.
template<typename E, std::size_t N>
E enumValue(const QString &wire, const std::pair<const char *, E> (&table)[N], E fallback)
{
    const QString upper = wire.trimmed().toUpper();
    for (const auto &[name, value] : table) {
        if (upper == QLatin1String(name))
            return value;
    }
    return fallback;
}

// An instant read leniently (ISO-8601 with or without offset or fractions; a bare date), in
// local time; absent when it does not parse.
std::optional<QDateTime> instant(const QJsonValue &value);
std::optional<QDateTime> instant(const QJsonObject &object, QLatin1StringView key);
// An instant as the service expects it: UTC, milliseconds, final "Z".
QString isoUtc(const QDateTime &instant);

} // namespace vesk::json
