/*
 * Converts enumerators to and from their declared names through Qt's meta-object data, so renaming
 * one changes the text.
 */
#include "core/settings/settings_enums.h"

#include <QMetaEnum>

namespace vesk {

QString ringtoneName(Ringtone ringtone)
{
    return QString::fromLatin1(QMetaEnum::fromType<Ringtone>().valueToKey(int(ringtone)));
}

std::optional<Ringtone> ringtoneFromName(const QString &name)
{
    // A ringtone left out of this list is not recognised by name.
    for (const Ringtone ringtone : {Ringtone::standard, Ringtone::calm, Ringtone::urgent}) {
        if (ringtoneName(ringtone) == name)
            return ringtone;
    }
    return std::nullopt;
}

QString appNotificationKindName(AppNotificationKind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<AppNotificationKind>().valueToKey(int(kind)));
}

} // namespace vesk
