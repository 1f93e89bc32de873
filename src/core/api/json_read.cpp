/*
 * Turns loosely typed JSON members into text, numbers, flags and instants, answering with an
 * empty, absent or fallback result where a value does not fit. There are two routes in: free
 * functions over QJsonObject and QJsonValue, and Fields over a CBOR view of the same data. Both
 * end in the same small helpers (numberText, wholeNumber, truncated, hasNonSpace,
 * instantMSecsOfText), so a rule changed there changes for both. Instants go to fastIso first and
 * reach Qt's parser only when it declines. The only state kept between calls is the per-thread
 * offset cache in localTimeOfDay.
 */
#include "core/api/json_read.h"

#include "core/api/json_time.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimeZone>
#include <cmath>
#include <limits>

namespace vesk::json {

namespace {

// Integral doubles this small are exact and written as whole numbers by textForm.
constexpr double exactIntegerLimit = 9.007199254740992e15;

// The finite test matters for infinity, which equals its own truncation and would otherwise count
// as whole.
bool isWhole(double number)
{
    return std::isfinite(number) && std::trunc(number) == number;
}

// Identifiers are compared as this text, so 42.0 must give "42". The 'g' format may choose an
// exponent for a round whole number (1000000 as "1e+06"), hence the separate integer branch.
QString numberText(double number)
{
    if (isWhole(number) && std::abs(number) < exactIntegerLimit)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

std::optional<qint64> wholeNumber(double number)
{
    // The bound lies just under the qint64 maximum (about 9.22e18): converting a double outside
    // the integer's range is undefined behaviour. 3.0 gives 3, while 3.5 and 1e19 are absent.
    if (!isWhole(number) || std::abs(number) > 9.2e18)
        return std::nullopt;
    return qint64(number);
}

// Unlike wholeNumber, a fraction is dropped rather than refused: 2.7 gives 2 and -2.7 gives -2.
// Infinities, NaN and values too large for qint64 are still absent.
std::optional<qint64> truncated(double number)
{
    if (!std::isfinite(number) || std::abs(number) > 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(number));
}

// False for empty text as well as for text made of spaces only. It stops at the first visible
// character and makes no trimmed copy.
bool hasNonSpace(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

} // namespace

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return numberText(value.toDouble());
    default: return {};
    }
}

QString anyText(const QJsonValue &value)
{
    // QJsonDocument takes only an object or an array at its root, so the scalar kinds are left to
    // textForm. A missing (undefined) value also goes there and gives "", unlike null.
    switch (value.type()) {
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null: return QStringLiteral("null");
    default: return textForm(value);
    }
}

QString text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

std::optional<QString> optionalText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (!hasNonSpace(text))
        return std::nullopt;
    // Returned as received: blankness is tested, but surrounding spaces are not removed, so " a "
    // stays " a ".
    return text;
}

QString id(const QJsonObject &object, QLatin1StringView key)
{
    return textForm(object.value(key));
}

// Differs from optionalText in two ways: a number or boolean is accepted through its text form,
// and a string of spaces counts as present, because only the empty text is absent.
std::optional<QString> optionalTextOf(const QJsonObject &object, const char *name)
{
    QString value = textOf(object, name);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool flag(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // The string "true" and the number 1 both read as false.
    return value.isBool() && value.toBool();
}

std::optional<qint64> optionalInteger(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return wholeNumber(value.toDouble());
}

qint64 integer(const QJsonObject &object, QLatin1StringView key, qint64 fallback)
{
    // The fallback also covers a number that is present but unusable: 2.5 or 1e19 gives
    // `fallback`, not a rounded value.
    return optionalInteger(object, key).value_or(fallback);
}

std::optional<qint64> truncatedNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return truncated(value.toDouble());
}

QJsonObject object(const QJsonObject &source, QLatin1StringView key)
{
    return source.value(key).toObject();
}

std::optional<QJsonObject> objectFromText(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Both tests are needed: "[1]" parses without error yet holds no object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonArray list(const QJsonObject &source, QLatin1StringView key)
{
    return source.value(key).toArray();
}

namespace detail {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Only `text` is folded, so `name` must already be in upper case: "paid" matches "PAID", but
// nothing matches a table name written "Paid".
bool equalsUpperCasedAscii(QStringView text, const char *name)
{
    qsizetype i = 0;
    for (; name[i] != '\0'; ++i) {
        // `text` ran out before `name`, as with "PAI" against "PAID". Testing this first keeps the
        // index below in range.
        if (i == text.size())
            return false;
        char16_t c = text[i].unicode();
        if (c >= u'a' && c <= u'z')
            c -= u'a' - u'A';
        if (c != char16_t(static_cast<unsigned char>(name[i])))
            return false;
    }
    // The loop ends at the end of `name`; text left over, as in "PAIDX", is no match.
    return i == text.size();
}

} // namespace detail

QList<QJsonObject> objects(const QJsonArray &list)
{
    QList<QJsonObject> result;
    result.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (element.isObject())
            result.append(element.toObject());
    }
    return result;
}

namespace {

// The service's usual form, "2026-12-14T09:30:12.345Z" (fraction and offset optional), read
// without the general parser, which costs several times more per message. Milliseconds since the
// epoch, UTC.
std::optional<qint64> fastIso(QStringView text)
{
    // Reads exactly `count` ASCII digits starting at `at`. It checks the end of the text itself
    // and writes `out` only on success, so callers can chain reads without testing lengths first.
    const auto digits = [&](qsizetype at, qsizetype count, int *out) {
        if (at + count > text.size())
            return false;
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        *out = value;
        return true;
    };
    int year, month, day, hour, minute, second, millis = 0;
    // The length test comes first because the at() calls after it need indexes up to 16. Nineteen
    // characters are exactly "2026-12-14T09:30:12"; a bare date or a time without seconds is
    // declined here and left to the general parser.
    if (text.size() < 19 || text.at(4) != u'-' || text.at(7) != u'-' || (text.at(10) != u'T' && text.at(10) != u' ')
        || text.at(13) != u':' || text.at(16) != u':' || !digits(0, 4, &year) || !digits(5, 2, &month)
        || !digits(8, 2, &day) || !digits(11, 2, &hour) || !digits(14, 2, &minute) || !digits(17, 2, &second))
        return std::nullopt;
    qsizetype at = 19;
    if (at < text.size() && text.at(at) == u'.') {
        qsizetype end = ++at;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (end == at)
            return std::nullopt;
        int fraction = 0;
        // Only the first three fraction digits count and the rest are dropped, not rounded:
        // ".123456" gives 123. The loop below scales shorter ones: ".5" reads as 5, then becomes
        // 50 and 500.
        digits(at, std::min<qsizetype>(end - at, 3), &fraction);
        for (qsizetype n = std::min<qsizetype>(end - at, 3); n < 3; ++n)
            fraction *= 10;
        millis = fraction;
        at = end;
    }
    int offsetSeconds = 0;
    if (at < text.size() && text.at(at) == u'Z') {
        ++at;
    } else if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        int offsetHours, offsetMinutes;
        // Accepts "+02:00" and "+0200": the minutes start 4 or 3 characters after the sign, and
        // the whole offset takes 6 or 5. Hours alone ("+02") fail the minutes read and are
        // declined.
        const bool colon = at + 3 < text.size() && text.at(at + 3) == u':';
        if (!digits(at + 1, 2, &offsetHours) || !digits(at + (colon ? 4 : 3), 2, &offsetMinutes))
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text.at(at) == u'-' ? -1 : 1);
        at += colon ? 6 : 5;
    } else if (at == text.size()) {
        return std::nullopt; // no offset: local time, left to the general parser
    }
    // Anything after the offset, or an unexpected character in its place, means this is not the
    // expected form.
    if (at != text.size())
        return std::nullopt;
    // The digits may still spell an impossible date such as 2026-02-30, which the arithmetic below
    // would silently turn into a neighbouring day. QDate also refuses year 0, so `y` is never
    // negative and the plain divisions round down.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, millis))
        return std::nullopt;
    // Days since 1970-01-01 of a proleptic Gregorian date (years 0 to 9999 here).
    const int y = month <= 2 ? year - 1 : year;
    // The year is counted from March, so that the leap day falls last, and in 400-year eras of
    // 146097 days. For 2026-12-14: y 2026, era 5, yearOfEra 26, dayOfYear 275 + 13 = 288, dayOfEra
    // 9490 + 6 - 0 + 288 = 9784, and days 730485 + 9784 - 719468 = 20801.
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = qint64(era) * 146097 + dayOfEra - 719468;
    // The offset is subtracted because local time is ahead of UTC when it is positive: 09:30+02:00
    // is 07:30 UTC. The 64-bit `days` makes the whole sum 64-bit.
    return ((days * 86400 + hour * 3600 + minute * 60 + second) - offsetSeconds) * 1000 + millis;
}

// The slower route for what fastIso declines, trying the most precise format first. Text without
// an offset is taken as local time; text with one is converted, so either way the result is in
// local time.
std::optional<QDateTime> generalInstant(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        // "2026-12-14 09:30:00" and the like: a space in place of the "T".
        QString normalised = text;
        // Index 10 is the place just after a ten-character date. The size test keeps a bare date
        // from being indexed past its end.
        if (normalised.size() > 10 && normalised.at(10) == QLatin1Char(' '))
            normalised[10] = QLatin1Char('T');
        parsed = QDateTime::fromString(normalised, Qt::ISODateWithMs);
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

} // namespace

std::optional<QDateTime> instant(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An absent result from fastIso means "not that form", not "invalid", so the general parser
    // still has to be asked.
    if (const std::optional<qint64> fast = fastIso(text))
        return QDateTime::fromMSecsSinceEpoch(*fast, Qt::LocalTime);
    return generalInstant(text);
}

std::optional<QDateTime> instant(const QJsonObject &object, QLatin1StringView key)
{
    return instant(object.value(key));
}

namespace {

// Must accept the same texts as `instant`, in the same order of attempts, so that sorting and
// display agree. The gain is that a text fastIso can read never becomes a QDateTime. Taken by
// value so that trimming can reuse the string's own buffer.
std::optional<qint64> instantMSecsOfText(QString text)
{
    text = std::move(text).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<qint64> fast = fastIso(text))
        return fast;
    if (const std::optional<QDateTime> parsed = generalInstant(text))
        return parsed->toMSecsSinceEpoch();
    return std::nullopt;
}

} // namespace

std::optional<qint64> instantMSecs(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return instantMSecsOfText(value.toString());
}

std::optional<qint64> instantMSecs(const QJsonObject &object, QLatin1StringView key)
{
    return instantMSecs(object.value(key));
}

QTime localTimeOfDay(qint64 msecs)
{
    // Zones change their offset on whole quarters of an hour of UTC time at the finest.
    constexpr qint64 quarter = 15 * 60 * 1000;
    // Rounds down for instants before 1970 too: -1 gives (-1 - 900000 + 1) / 900000 = -1, where
    // plain division would give 0 and borrow the offset of the following quarter.
    const qint64 bucket = msecs >= 0 ? msecs / quarter : (msecs - quarter + 1) / quarter;
    // One cache per thread, so no lock is needed.
    thread_local QHash<qint64, int> offsets;
    // Instants read together are mostly in the same quarter: the last one answers without a hash look-up.
    thread_local qint64 lastBucket = std::numeric_limits<qint64>::min();
    thread_local int lastOffset = 0;
    if (bucket != lastBucket) {
        auto it = offsets.constFind(bucket);
        if (it == offsets.cend()) {
            // Keeps the cache from growing without limit when instants are widely spread. Dropping
            // everything costs only new look-ups, since each offset can be computed again.
            if (offsets.size() > 4096)
                offsets.clear();
            // The offset is taken at the start of the quarter and stands for all of it.
            it = offsets.insert(
                bucket, QDateTime::fromMSecsSinceEpoch(bucket * quarter, Qt::LocalTime).offsetFromUtc());
        }
        lastBucket = bucket;
        lastOffset = *it;
    }
    constexpr qint64 day = 24 * 3600 * 1000;
    const qint64 local = msecs + qint64(lastOffset) * 1000;
    // The remainder is negative for a negative `local`, so a day is added and the remainder taken
    // again: -1 becomes 86399999, which is 23:59:59.999. The result always fits an int.
    return QTime::fromMSecsSinceStartOfDay(int(((local % day) + day) % day));
}

// Fields reads the object's own data as a CBOR map: JSON numbers are there as integers or
// doubles, booleans as true and false, and a missing key is not found. Each reading below gives
// what its QJsonObject counterpart gives for the same member.

namespace {

// A const reference's toString() and toDouble() first copy the value into a QCborValue of its
// own (taking a reference on the whole map) and release it again; the reference's own readers
// read the element where it is. They are open to the reference types only, hence this class.
struct ValueInPlace : QCborValueConstRef {
    static QString string(QCborValueConstRef value) { return concreteString(value, QString()); }
    static double number(QCborValueConstRef value) { return concreteDouble(value, 0); }
};

} // namespace

// A value that is not a string reads as "", which is what these readings want.
QString Fields::text(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    return found(it) ? ValueInPlace::string(it.value()) : QString();
}

std::optional<QString> Fields::optionalText(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    if (!found(it))
        return std::nullopt;
    QString text = ValueInPlace::string(it.value());
    if (!hasNonSpace(text))
        return std::nullopt;
    return text;
}

// The CBOR view splits JSON numbers into integers and doubles; both go through a double to
// numberText, so the result matches textForm's. Null, objects and lists give "".
QString Fields::id(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    if (!found(it))
        return {};
    switch (it->type()) {
    case QCborValue::String: return ValueInPlace::string(it.value());
    case QCborValue::True: return QStringLiteral("true");
    case QCborValue::False: return QStringLiteral("false");
    case QCborValue::Integer:
    case QCborValue::Double: return numberText(ValueInPlace::number(it.value()));
    default: return {};
    }
}

bool Fields::flag(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    return found(it) && it->isTrue();
}

std::optional<double> Fields::number(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    if (!found(it))
        return std::nullopt;
    const QCborValue::Type type = it->type();
    // The type is checked first because ValueInPlace::number answers 0 for other kinds, which
    // would make a mistyped member look like a real zero.
    if (type != QCborValue::Integer && type != QCborValue::Double)
        return std::nullopt;
    return ValueInPlace::number(it.value());
}

std::optional<qint64> Fields::optionalInteger(QLatin1StringView key) const
{
    const std::optional<double> value = number(key);
    return value ? wholeNumber(*value) : std::nullopt;
}

qint64 Fields::integer(QLatin1StringView key, qint64 fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<qint64> Fields::truncatedNumber(QLatin1StringView key) const
{
    const std::optional<double> value = number(key);
    return value ? truncated(*value) : std::nullopt;
}

std::optional<qint64> Fields::instantMSecs(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    if (!found(it))
        return std::nullopt;
    // A value that is not a string arrives as "", which instantMSecsOfText reports as absent, so
    // no type test is needed.
    return instantMSecsOfText(ValueInPlace::string(it.value()));
}

bool Fields::isSet(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    // A mistyped value still counts as set: this tells a member sent as false, 0 or "" from one
    // that is null or missing.
    return found(it) && !it->isNull() && !it->isUndefined();
}

Fields Fields::object(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    // The default Fields has size 0, so every look-up in it finds nothing and nested reads can be
    // chained without checking each level.
    return found(it) && it->isMap() ? Fields(it->toMap()) : Fields();
}

QCborArray Fields::listAt(QLatin1StringView key) const
{
    const auto it = m_map.constFind(key);
    return found(it) && it->isArray() ? it->toArray() : QCborArray();
}

QString isoUtc(const QDateTime &instant)
{
    // The conversion has to come before formatting: the "Z" is appended as plain text and would
    // otherwise label a local clock time as UTC.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

} // namespace vesk::json
