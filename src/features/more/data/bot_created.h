#pragma once

#include "features/more/data/bot_item.h"

namespace vesk {

// The answer to a creation: the new bot and its access token, which the service gives once.
// The token is a secret: it goes to no log, and its holder wipes it (`wipe`) once it was shown.
struct BotCreated {
    BotItem bot;
    QString token; // never empty

    // Overwrites the token's characters in place, in every copy that shares them, then empties it.
    void wipe();

    friend bool operator==(const BotCreated &, const BotCreated &) = default;
};

} // namespace vesk
