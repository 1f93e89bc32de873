#include "core/api/client_identity.h"

namespace vesk {

QByteArray ClientIdentity::header()
{
    return QByteArray(kName) + '/' + kVersion + " (" + kPlatform + ')';
}

} // namespace vesk
