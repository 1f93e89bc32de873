/*
 * Picks the AppL10n object that the interface reads. The two setters store their input and go
 * through update, which resolves a locale name again and swaps m_current.
 */
#include "l10n/locale_choice.h"

#include "core/state/qml_singleton.h"

#include <QLocale>

namespace vesk {

LocaleChoice::LocaleChoice(const QStringList &systemLocales, QObject *parent)
    : QObject(parent), m_systemLocales(systemLocales)
{
    m_current = &lookupAppL10n(resolve(m_chosen, m_systemLocales));
}

LocaleChoice &LocaleChoice::instance()
{
    static LocaleChoice choice(QLocale::system().uiLanguages());
    return choice;
}

LocaleChoice *LocaleChoice::create(QQmlEngine *, QJSEngine *)
{
    return lendToQml(instance());
}

QString LocaleChoice::resolve(const std::optional<QString> &chosenLocale, const QStringList &systemLocales)
{
    // A chosen tag replaces the system list entirely: an unsupported choice ends at "fr" even when
    // the system prefers English.
    const QStringList candidates = chosenLocale ? QStringList{*chosenLocale} : systemLocales;
    for (const QString &candidate : candidates) {
        if (AppL10nDelegate::isSupported(candidate))
            return AppL10nDelegate::load(candidate).localeName();
    }
    return QStringLiteral("fr");
}

void LocaleChoice::setChosenLocale(const std::optional<QString> &localeTag)
{
    m_chosen = localeTag;
    update();
}

void LocaleChoice::setSystemLocales(const QStringList &systemLocales)
{
    m_systemLocales = systemLocales;
    update();
}

void LocaleChoice::update()
{
    AppL10n *next = &lookupAppL10n(resolve(m_chosen, m_systemLocales));
    // The signal goes out only when the lookup gives another object, so a new tag for the same
    // language disturbs no binding.
    if (next == m_current)
        return;
    m_current = next;
    emit changed();
}

} // namespace vesk
