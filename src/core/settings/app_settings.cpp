#include "core/settings/app_settings.h"

namespace vesk {

QString ringtoneName(Ringtone ringtone)
{
    switch (ringtone) {
    case Ringtone::standard: return QStringLiteral("standard");
    case Ringtone::calm: return QStringLiteral("calm");
    case Ringtone::urgent: return QStringLiteral("urgent");
    }
    return QStringLiteral("standard");
}

std::optional<Ringtone> ringtoneFromName(const QString &name)
{
    for (const Ringtone ringtone : {Ringtone::standard, Ringtone::calm, Ringtone::urgent}) {
        if (ringtoneName(ringtone) == name)
            return ringtone;
    }
    return std::nullopt;
}

} // namespace vesk
