/*
 * Maps a presence status to its glyph, its palette colour and its label, with one switch for each,
 * and offers the same answers to QML through a singleton. The QML methods keep no state and
 * forward to the free functions. They take pointers, which may be null while a binding has no
 * palette or localisation yet, and check them before dereferencing.
 */
#include "design/avatar/presence_style.h"

#include "core/state/qml_singleton.h"

#include "design/theme/fluent_colors.h"
#include "l10n/app_l10n.h"

namespace vesk {

PresenceGlyph presenceGlyph(PresenceStatus status)
{
    // Without a default branch, a compiler that checks enum switches can point out a status that
    // has no case. The return below covers a value outside the enumerators and draws it like
    // Offline.
    switch (status) {
    case PresenceStatus::Available: return {0xF620, true};
    case PresenceStatus::Busy: return {0xF626, true};
    case PresenceStatus::Away: return {0xF623, true};
    case PresenceStatus::DoNotDisturb: return {0xF629, true};
    case PresenceStatus::Offline: return {0xF619, false};
    case PresenceStatus::OutOfOffice: return {0xF61C, false};
    }
    return {0xF619, false};
}

QColor presenceColor(const FluentColors &colors, PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::Available: return colors.presenceAvailable();
    case PresenceStatus::Busy: return colors.presenceBusy();
    case PresenceStatus::Away: return colors.presenceAway();
    case PresenceStatus::DoNotDisturb: return colors.presenceDoNotDisturb();
    case PresenceStatus::Offline: return colors.presenceOffline();
    case PresenceStatus::OutOfOffice: return colors.presenceOutOfOffice();
    }
    return colors.presenceOffline();
}

QString presenceLabel(const AppL10n &l10n, PresenceStatus status)
{
    const bool fr = l10n.isFrench();
    switch (status) {
    case PresenceStatus::Available: return fr ? QStringLiteral("Disponible") : QStringLiteral("Available");
    case PresenceStatus::Busy: return fr ? QStringLiteral("Occupé") : QStringLiteral("Busy");
    case PresenceStatus::Away: return fr ? QStringLiteral("Absent") : QStringLiteral("Away");
    case PresenceStatus::DoNotDisturb: return fr ? QStringLiteral("Ne pas déranger") : QStringLiteral("Do not disturb");
    case PresenceStatus::Offline: return fr ? QStringLiteral("Hors ligne") : QStringLiteral("Offline");
    case PresenceStatus::OutOfOffice: return fr ? QStringLiteral("Absent du bureau") : QStringLiteral("Out of office");
    }
    // Unlike the glyph and the colour, the label of an unlisted value does not fall back to
    // Offline: it is empty.
    return {};
}

Presence *Presence::create(QQmlEngine *, QJSEngine *)
{
    // Made at the first call and shared by later ones, so a second engine gets the same object.
    // Being static, it must never be deleted by an engine.
    static Presence presence(nullptr);
    return lendToQml(presence);
}

int Presence::codePoint(PresenceStatus status) const
{
    return presenceGlyph(status).codePoint;
}

bool Presence::filled(PresenceStatus status) const
{
    return presenceGlyph(status).filled;
}

QColor Presence::color(FluentColors *colors, PresenceStatus status) const
{
    // A null palette gives an invalid QColor, just as a null localisation gives an empty label
    // below.
    return colors ? presenceColor(*colors, status) : QColor();
}

QString Presence::label(AppL10n *l10n, PresenceStatus status) const
{
    return l10n ? presenceLabel(*l10n, status) : QString();
}

} // namespace vesk
