#pragma once

#include <QByteArray>

namespace vesk {

// How the client names itself to the service in "X-Quenordrive-Client".
struct ClientIdentity {
    static constexpr const char *kName = "vesk";
    static constexpr const char *kVersion = "1.0.1";
    static constexpr const char *kPlatform = "linux";

    // "vesk/1.0.1 (linux)"
    static QByteArray header();
};

} // namespace vesk
