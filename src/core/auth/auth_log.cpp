/*
 * Turns failures met by the sign-in code into short texts and prints them as prefixed warnings.
 * The exception_ptr overload rethrows what it holds so that the other overload can choose the
 * words by dynamic type.
 */
#include "core/auth/auth_log.h"

#include "core/api/api_failure.h"
#include "core/api/http_client.h"
#include "core/platform/storage_failure.h"

#include <QtGlobal>

namespace vesk {

void authLog(const QString &text)
{
    qWarning().noquote() << QStringLiteral(">>>>> [AUTH] ") + text;
}

QString describeFailure(const std::exception &failure)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&failure)) {
        // A status wins over the description: a 503 answer reads "HTTP 503".
        if (http->failure.statusCode)
            return QStringLiteral("HTTP %1").arg(*http->failure.statusCode);
        return QStringLiteral("HTTP: ") + http->failure.description;
    }
    if (const auto *api = dynamic_cast<const ApiFailure *>(&failure))
        return api->toString();
    if (const auto *storage = dynamic_cast<const StorageFailure *>(&failure))
        return storage->reason();
    return QString::fromUtf8(failure.what());
}

QString describeFailure(std::exception_ptr failure)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a null one falls through to
        // the last return.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &caught) {
        return describeFailure(caught);
    } catch (...) {
        return QStringLiteral("a failure of an unknown type");
    }
    return QStringLiteral("unknown failure");
}

} // namespace vesk
