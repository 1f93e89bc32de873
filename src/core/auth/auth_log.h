#pragma once

#include <QString>
#include <exception>

namespace vesk {

// Prints one line of the sign-in machinery: ">>>>> [AUTH] " and `text`. Never given a secret.
void authLog(const QString &text);

// Words for a caught failure fit for a log: the HTTP status or the transport's words, the
// failure's own summary, never a token or a request body.
QString describeFailure(const std::exception &failure);
QString describeFailure(std::exception_ptr failure);

} // namespace vesk
