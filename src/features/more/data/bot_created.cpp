/*
 * Clears the token alone; the bot's own fields stay readable afterwards.
 */
#include "features/more/data/bot_created.h"

#include "core/text/secret_text.h"

namespace vesk {

void BotCreated::wipe()
{
    wipeSecretText(token);
}

} // namespace vesk
