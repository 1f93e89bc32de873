/*
 * Answers questions about the settings and derives changed copies, leaving the original value
 * untouched.
 */
#include "core/settings/app_settings.h"

#include "core/settings/settings_fields.h"

namespace vesk {

QString AppSettings::organisationAmong(const QStringList &names) const
{
    if (organisation && names.contains(*organisation))
        return *organisation;
    return names.value(0);
}

AppSettings AppSettings::withField(const QString &field, const QVariant &value) const
{
    AppSettings copy = *this;
    // Handled apart because the property is declared without a writer, so the generic write below
    // would refuse it.
    if (field == QStringLiteral("organisation")) {
        const QString name = value.toString();
        if (!name.isEmpty())
            copy.organisation = name;
        return copy;
    }
    writeSettingsField(staticMetaObject, &copy, field, value);
    return copy;
}

} // namespace vesk
