#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

namespace vesk {

// Percent-encodes one identifier as a single path segment: "/", "?", "#", "%" and every other
// reserved character are encoded, so an identifier can never change which endpoint a request
// reaches. URL parsing turns an encoded "." back into a dot, so a segment made only of dots is
// refused by the HTTP layer instead of being sent.
QString encodePathSegment(const QString &identifier);

// Fills "%1", "%2", ... of `pattern` with the encoded identifiers, in one pass (an encoded "%2F"
// is never read as a placeholder). Every identifier that goes into a request path passes here:
//     apiPath(u"/channels/%1/messages/%2", {channelId, messageId})
QString apiPath(QStringView pattern, std::initializer_list<QString> identifiers);

// apiPath for requests that must name something: an empty identifier would leave a path that
// names another resource (or none), so it is refused with ApiFailure (notFound) before anything
// is sent.
QString requiredApiPath(QStringView pattern, std::initializer_list<QString> identifiers);
QString requiredApiPath(QStringView pattern, const QList<QString> &identifiers);

} // namespace vesk
