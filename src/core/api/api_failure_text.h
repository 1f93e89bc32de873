#pragma once

#include "core/api/api_failure.h"

#include <QString>

namespace vesk {

// What the client tells the member about a failure of this kind, in English or French. The
// service's own message may be in another language than the member's, or meant for developers.
QString apiFailureText(ApiFailureKind kind, bool french);

} // namespace vesk
