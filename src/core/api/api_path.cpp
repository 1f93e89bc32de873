#include "core/api/api_path.h"

#include <QUrl>

namespace vesk {

QString encodePathSegment(const QString &identifier)
{
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(identifier));
    if (!encoded.isEmpty() && encoded.count(QLatin1Char('.')) == encoded.size())
        encoded.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return encoded;
}

QString apiPath(QStringView pattern, std::initializer_list<QString> identifiers)
{
    const QList<QString> values(identifiers);
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int index = pattern.at(i + 1).digitValue() - 1;
            Q_ASSERT_X(index >= 0 && index < values.size(), "apiPath", "placeholder without identifier");
            if (index >= 0 && index < values.size())
                out += encodePathSegment(values.at(index));
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace vesk
