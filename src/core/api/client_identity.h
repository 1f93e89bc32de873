#pragma once

#include "core/api/http_client.h"

#include <QByteArray>
#include <chrono>

namespace vesk {

// How the client names itself to the service in "X-Quenordrive-Client".
struct ClientIdentity {
    static constexpr const char *kName = "vesk";
    static constexpr const char *kVersion = "1.0.1";
    static constexpr const char *kPlatform = "linux";

    // "vesk/1.0.1 (linux)"
    static QByteArray header();

    // A client of its own that names itself and asks for JSON, and sends nothing else of its
    // own accord (no request id, no token): the identity service's refresh and logout calls.
    static HttpClientOptions bareClientOptions(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
};

} // namespace vesk
