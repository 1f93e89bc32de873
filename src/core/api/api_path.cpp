/*
 * Builds request paths by copying a pattern and encoding each identifier as it is inserted. Both
 * public forms end in the same single pass; the required form first checks all identifiers and
 * throws before any path is built.
 */
#include "core/api/api_path.h"

#include "core/api/api_failure.h"

#include <QUrl>

namespace vesk {

QString encodePathSegment(const QString &identifier)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(identifier));
    // Percent-encoding leaves dots alone, so ".." is turned into "%2E%2E" here, while "a.b" stays
    // as it is.
    if (!encoded.isEmpty() && encoded.count(QLatin1Char('.')) == encoded.size())
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encoded;
}

namespace {

QString fill(QStringView pattern, const QList<QString> &values)
{
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Just one digit is read, so "%12" means the first identifier followed by "2". A literal
        // escape such as "%20" in the pattern would be taken as a placeholder too.
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int index = pattern.at(i + 1).digitValue() - 1;
            Q_ASSERT_X(index >= 0 && index < values.size(), "apiPath", "placeholder without identifier");
            // Where asserts are compiled out, a placeholder without an identifier adds nothing to
            // the path.
            if (index >= 0 && index < values.size())
                out += encodePathSegment(values.at(index));
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QString apiPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    return fill(pattern, QList<QString>(identifiers));
}

QString requiredApiPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    return requiredApiPath(pattern, QList<QString>(identifiers));
}

QString requiredApiPath(QStringView pattern, const QList<QString> &identifiers)
{
    for (const QString &identifier : identifiers) {
        if (identifier.isEmpty())
            throw ApiFailure(ApiFailure(ApiFailureKind::notFound).withCause(QStringLiteral("empty identifier")));
    }
    return fill(pattern, identifiers);
}

} // namespace vesk
