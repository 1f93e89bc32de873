/*
 * Turns a button appearance into its dotted name, such as FluentButtonAppearance.subtle. The texts
 * are spelled out by hand, so a new or renamed enumerator needs its line here; an unlisted value
 * gives an empty string.
 */
#include "design/controls/fluent_controls.h"

namespace vesk {

QString toString(FluentButtonAppearance appearance)
{
    switch (appearance) {
    case FluentButtonAppearance::Primary: return QStringLiteral("FluentButtonAppearance.primary");
    case FluentButtonAppearance::Secondary: return QStringLiteral("FluentButtonAppearance.secondary");
    case FluentButtonAppearance::Subtle: return QStringLiteral("FluentButtonAppearance.subtle");
    case FluentButtonAppearance::Transparent: return QStringLiteral("FluentButtonAppearance.transparent");
    }
    return {};
}

} // namespace vesk
