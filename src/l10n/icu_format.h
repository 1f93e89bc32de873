#pragma once

#include <QDateTime>
#include <QString>

// Locale data through ICU: language codes, plural categories and date patterns.
namespace vesk::icu_format {

// The language subtag of a locale tag ("fr-BE", "en_US"), in its current form when the
// tag uses a replaced code ("iw" gives "he"). Empty when the tag names no language.
QString languageCode(const QString &localeTag);

// The plural category ("zero", "one", "two", "few", "many" or "other") of `count` in the
// language of `localeTag`.
QString pluralCategory(const QString &localeTag, qint64 count);

// `count` written with the digit grouping of `localeTag`.
QString formatInteger(const QString &localeTag, qint64 count);

// `moment` in local time, by the date-format skeleton `skeleton` ("jm", "yMMMd", ...) as
// `localeTag` writes it.
QString formatSkeleton(const QDateTime &moment, const QString &skeleton, const QString &localeTag);

// `moment` in local time, by the fixed date pattern `pattern` ("EEEE d MMM") with the words of
// `localeTag`; empty when it cannot be formatted.
QString formatPattern(const QDateTime &moment, const QString &pattern, const QString &localeTag);

} // namespace vesk::icu_format
