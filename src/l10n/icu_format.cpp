#include "l10n/icu_format.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace vesk::icu_format {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Absent when the tag cannot be read (the "C" locale).
std::optional<icu::Locale> parsedLocale(const QString &localeTag)
{
    QString tag = localeTag;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return locale;
}

// The root locale when the tag cannot be read.
icu::Locale icuLocale(const QString &localeTag)
{
    return parsedLocale(localeTag).value_or(icu::Locale::getRoot());
}

bool isAsciiLetters(QStringView part)
{
    return std::all_of(
        part.begin(), part.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

bool isAsciiDigits(QStringView part)
{
    return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// "en" or "fr" when `localeTag` is one of them with at most a script and a region ("fr",
// "en-GB", "en-Latn-GB", "fr_CA"): current codes, which canonicalisation keeps as they are.
std::optional<QLatin1StringView> ownLanguage(QStringView localeTag)
{
    QList<QStringView> parts;
    qsizetype from = 0;
    for (qsizetype at = 0; at <= localeTag.size(); ++at) {
        if (at == localeTag.size() || localeTag[at] == u'-' || localeTag[at] == u'_') {
            parts.append(localeTag.sliced(from, at - from));
            from = at + 1;
        }
    }
    qsizetype next = 1;
    if (next < parts.size() && parts[next].size() == 4 && isAsciiLetters(parts[next]))
        ++next; // script
    if (next < parts.size()
        && ((parts[next].size() == 2 && isAsciiLetters(parts[next]))
            || (parts[next].size() == 3 && isAsciiDigits(parts[next]))))
        ++next; // region
    if (next != parts.size())
        return std::nullopt;
    for (const QLatin1StringView own : {QLatin1StringView("en"), QLatin1StringView("fr")}) {
        if (parts.first().compare(own, Qt::CaseInsensitive) == 0)
            return own;
    }
    return std::nullopt;
}

} // namespace

QString languageCode(const QString &localeTag)
{
    // Canonicalisation loads ICU's alias tables, a few milliseconds at start, for nothing when the
    // tag is plainly one of the application's own languages.
    if (const std::optional<QLatin1StringView> own = ownLanguage(localeTag))
        return *own;
    // A tag that cannot be read names no language (the root locale's canonical form has none).
    std::optional<icu::Locale> locale = parsedLocale(localeTag);
    if (!locale)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // Full canonicalisation replaces deprecated language subtags by their current form.
    locale->canonicalize(status);
    if (U_FAILURE(status))
        return {};
    return QString::fromLatin1(locale->getLanguage());
}

QString pluralCategory(const QString &localeTag, qint64 count)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icuLocale(localeTag), status));
    if (U_FAILURE(status) || !rules)
        return QStringLiteral("other");
    return fromIcu(rules->select(double(count)));
}

QString formatInteger(const QString &localeTag, qint64 count)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text
        = icu::number::NumberFormatter::withLocale(icuLocale(localeTag)).formatInt(count, status).toString(status);
    return U_FAILURE(status) ? QString::number(count) : fromIcu(text);
}

namespace {

// `moment` by an ICU date pattern in `locale`; empty when ICU cannot format it.
QString formatWith(const QDateTime &moment, const icu::UnicodeString &pattern, const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    format.format(UDate(moment.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace

QString formatSkeleton(const QDateTime &moment, const QString &skeleton, const QString &localeTag)
{
    const icu::Locale locale = icuLocale(localeTag);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return {};
    return formatWith(moment, pattern, locale);
}

QString formatPattern(const QDateTime &moment, const QString &pattern, const QString &localeTag)
{
    return formatWith(moment, toIcu(pattern), icuLocale(localeTag));
}

} // namespace vesk::icu_format
