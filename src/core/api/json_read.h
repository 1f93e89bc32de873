#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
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
// Readers that name their keys as plain literals write key("id").
inline QLatin1StringView key(const char *name)
{
    return QLatin1StringView(name);
}
// "The text of K": what `id` reads under the key named `name` (a number becomes its digits;
// absent and null give "").
inline QString textOf(const QJsonObject &object, const char *name)
{
    return id(object, key(name));
}
// The text of K, or absent when that text is empty.
std::optional<QString> optionalTextOf(const QJsonObject &object, const char *name);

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

namespace detail {
bool isAscii(QStringView text);
// Whether `text`, all ASCII, equals `name` once upper-cased.
bool equalsUpperCasedAscii(QStringView text, const char *name);
} // namespace detail

// An enumeration value: the text upper-cased and looked up in `table` of {wire name, value};
// `fallback` when nothing matches.
template<typename E, std::size_t N>
E enumValue(const QString &wire, const std::pair<const char *, E> (&table)[N], E fallback)
{
    const QStringView trimmed = QStringView(wire).trimmed();
    // Wire names are ASCII: ASCII text is matched without an upper-cased copy. Other text is
    // upper-cased in full, since that can turn a non-ASCII letter into an ASCII one.
    if (detail::isAscii(trimmed)) {
        for (const auto &[name, value] : table) {
            if (detail::equalsUpperCasedAscii(trimmed, name))
                return value;
        }
        return fallback;
    }
    const QString upper = trimmed.toString().toUpper();
    for (const auto &[name, value] : table) {
        if (upper == QLatin1String(name))
            return value;
    }
    return fallback;
}

// The members of one object read by key with the same lenient rules as the readers above
// (Fields(o).text(k) is text(o, k), and so on), for readers of many fields per object, such as
// a page of messages. A QJsonObject look-up compares keys character by character and builds a
// QJsonValue each time, which costs more than the parse of the member; here the object's
// members are looked up through the same data seen as a CBOR map, whose key comparison is a
// plain equality test, and values are read in place.
class Fields {
public:
    Fields() = default;
    Fields(const Fields &) = default;
    Fields &operator=(const Fields &) = default;
    // Moved by swapping, for the reason given at the private constructor: the chat reader moves
    // a page's fields as it sorts them.
    Fields(Fields &&other) noexcept : m_size(other.m_size) { m_map.swap(other.m_map); }
    Fields &operator=(Fields &&other) noexcept
    {
        m_map.swap(other.m_map);
        std::swap(m_size, other.m_size);
        return *this;
    }
    explicit Fields(const QJsonObject &object) : Fields(QCborMap::fromJsonObject(object)) { }

    QString text(QLatin1StringView key) const;
    std::optional<QString> optionalText(QLatin1StringView key) const;
    QString id(QLatin1StringView key) const;
    bool flag(QLatin1StringView key) const;
    qint64 integer(QLatin1StringView key, qint64 fallback = 0) const;
    std::optional<qint64> optionalInteger(QLatin1StringView key) const;
    std::optional<qint64> truncatedNumber(QLatin1StringView key) const;
    // Milliseconds since the epoch, read as json::instantMSecs reads a value.
    std::optional<qint64> instantMSecs(QLatin1StringView key) const;
    // Whether `key` is there with a value other than null.
    bool isSet(QLatin1StringView key) const;
    // The object under `key`; no members unless it is an object.
    Fields object(QLatin1StringView key) const;
    // Calls `visit(const Fields &)` for each element of the list under `key` that is an object,
    // in order, as objects(list(o, key)) gives them; nothing unless it is a list.
    template<typename Visit>
    void forEachObject(QLatin1StringView key, Visit &&visit) const
    {
        const QCborArray list = listAt(key);
        for (auto it = list.constBegin(), end = list.constEnd(); it != end; ++it) {
            if (it->isMap())
                visit(Fields(it->toMap()));
        }
    }

private:
    // QCborMap has no move constructor: moving one copies it, which takes and drops a reference
    // on the whole container. Swapping leaves that to the one reference the caller made.
    explicit Fields(QCborMap map) : m_size(map.size()) { m_map.swap(map); }
    // Whether constFind found its key: the end is known from the size read once, where
    // constEnd() would ask the map for it at each look-up.
    bool found(QCborMap::ConstIterator it) const { return it - m_map.constBegin() < m_size; }
    QCborArray listAt(QLatin1StringView key) const;
    std::optional<double> number(QLatin1StringView key) const;

    QCborMap m_map;
    qsizetype m_size = 0;
};

// An instant read leniently (ISO-8601 with or without offset or fractions; a bare date), in
// local time; absent when it does not parse.
std::optional<QDateTime> instant(const QJsonValue &value);
std::optional<QDateTime> instant(const QJsonObject &object, QLatin1StringView key);
// An instant as the service expects it: UTC, milliseconds, final "Z".
QString isoUtc(const QDateTime &instant);

} // namespace vesk::json
