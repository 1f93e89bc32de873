#pragma once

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

} // namespace vesk
