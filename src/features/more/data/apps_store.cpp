/*
 * Keeps one list of apps for the whole process: the first call to `instance` builds and fills it,
 * and `install` later adds to its end. Identifiers stay unique because `install` asks
 * `isInstalled` before it appends.
 */
#include "features/more/data/apps_store.h"

#include <algorithm>

namespace vesk {

AppsStore &AppsStore::instance()
{
    static AppsStore store;
    return store;
}

AppsStore::AppsStore()
{
    const QString publisher = QStringLiteral("Quenorlink");
    // The order here is the order `apps` returns. None of these entries has a route, and each
    // identifier must differ, since nothing checks the seed for duplicates.
    m_apps = {
        {QStringLiteral("quenoriq"), QStringLiteral("QuenorIQ"), publisher, 0xEB33, std::nullopt}, // sparkle
        {QStringLiteral("quenorcal"), QStringLiteral("QuenorCal"), publisher, 0xE24E, std::nullopt}, // calendar
        {QStringLiteral("quenorfiles"), QStringLiteral("QuenorFiles"), publisher, 0xF42E, std::nullopt}, // open folder
        {QStringLiteral("quenorboard"), QStringLiteral("QuenorBoard"), publisher, 0xF8AA, std::nullopt}, // whiteboard
        {QStringLiteral("quenorsign"), QStringLiteral("QuenorSign"), publisher, 0xF6DC, std::nullopt}, // signature
        {QStringLiteral("quenorforms"), QStringLiteral("QuenorForms"), publisher, 0xEEA7, std::nullopt}, // form
        {QStringLiteral("quenormail"), QStringLiteral("QuenorMail"), publisher, 0xF506, std::nullopt}, // mail
        {QStringLiteral("contacts"), QStringLiteral("Contacts"), publisher, 0xF31F, std::nullopt}, // contact card
    };
}

bool AppsStore::isInstalled(const QString &id) const
{
    return std::any_of(m_apps.cbegin(), m_apps.cend(), [&](const MoreApp &app) { return app.id == id; });
}

void AppsStore::install(const MoreApp &app)
{
    // A known identifier leaves the stored entry as it is: a second "contacts" with another name
    // changes nothing. The match is case-sensitive, so "Contacts" would count as a new app.
    if (!isInstalled(app.id))
        m_apps.append(app);
}

} // namespace vesk
