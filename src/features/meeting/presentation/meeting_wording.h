#pragma once

#include "l10n/app_l10n.h"

#include <QString>

namespace vesk::meeting {

// The English or the French of a text of the meeting screens, in the member's language.
inline QString pick(const AppL10n &l10n, const char *english, const char *french)
{
    return QString::fromUtf8(l10n.isFrench() ? french : english);
}

} // namespace vesk::meeting
