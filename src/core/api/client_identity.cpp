/*
 * Assembles the client's name and the default headers that carry it, from compile-time constants.
 */
#include "core/api/client_identity.h"

namespace vesk {

QByteArray ClientIdentity::header()
{
    // Starting from a QByteArray makes each + join text; adding a char to a bare pointer would
    // move it.
    return QByteArray(kName) + '/' + kVersion + " (" + kPlatform + ')';
}

HttpClientOptions ClientIdentity::bareClientOptions(
    std::chrono::milliseconds connect, std::chrono::milliseconds receive)
{
    HttpClientOptions options;
    options.connectTimeout = connect;
    options.receiveTimeout = receive;
    options.defaultHeaders = {{"Accept", "application/json"}, {"X-Quenordrive-Client", header()}};
    return options;
}

} // namespace vesk
