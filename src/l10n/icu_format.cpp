#include "l10n/icu_format.h"

#include <memory>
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

// The root locale when the tag cannot be read.
icu::Locale icuLocale(const QString &localeTag)
{
    QString tag = localeTag;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    return U_FAILURE(status) ? icu::Locale::getRoot() : locale;
}

} // namespace

QString languageCode(const QString &localeTag)
{
    icu::Locale locale = icuLocale(localeTag);
    UErrorCode status = U_ZERO_ERROR;
    // Full canonicalisation replaces deprecated language subtags by their current form.
    locale.canonicalize(status);
    if (U_FAILURE(status))
        return {};
    return QString::fromLatin1(locale.getLanguage());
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
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    format.format(UDate(moment.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace vesk::icu_format
