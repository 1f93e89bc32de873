#include "core/text/secret_text.h"

#include <sodium.h>

namespace vesk {

void wipeSecretText(QString &text)
{
    QStringPrivate &characters = text.data_ptr();
    // Characters without a header are a literal in read-only memory: nothing of ours to wipe.
    if (characters.d_ptr() && characters.size > 0)
        sodium_memzero(characters.data(), size_t(characters.size) * sizeof(char16_t));
    text = QString();
}

} // namespace vesk
