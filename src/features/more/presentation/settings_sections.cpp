/*
 * Maps the settings sections between their numbers, names, labels and icons, and gives QML the
 * lists to lay them out. The free functions work on the enum, while the `SettingsSections` methods
 * take plain numbers from QML, check them where needed and pass them on. Everything rests on the
 * enum running from 0 to `about` without gaps: names come from its meta-object, and loops and
 * bounds from `kSectionCount`. The class holds no state, so its methods are static.
 */
#include "features/more/presentation/settings_sections.h"

#include "core/state/qml_singleton.h"

#include <QMetaEnum>

#include <algorithm>

namespace vesk {

namespace {

// `about` is 10, so the count is 11. This holds only while `about` stays last; a section declared
// after it would be missed by the loops and refused by `isSection`.
constexpr int kSectionCount = int(SettingsSection::about) + 1;

bool isSection(int section)
{
    return section >= 0 && section < kSectionCount;
}

} // namespace

std::optional<SettingsSection> settingsSectionFromName(const QString &name)
{
    for (int section = 0; section < kSectionCount; ++section) {
        // Goes through the names in declared order, with case: "privacy" matches at 2, "Privacy"
        // matches nothing. Names come from the enum's keys, so renaming an enumerator also changes
        // the text accepted here.
        if (settingsSectionName(SettingsSection(section)) == name)
            return SettingsSection(section);
    }
    return std::nullopt;
}

QString settingsSectionName(SettingsSection section)
{
    // A number without an enumerator has no key, and the result is then an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<SettingsSection>().valueToKey(int(section)));
}

QString settingsSectionLabel(bool french, SettingsSection section)
{
    const auto pick = [french](const char *english, const char *frenchText) {
        // The texts hold accented letters, so they are decoded as UTF-8, not Latin-1.
        return QString::fromUtf8(french ? frenchText : english);
    };
    switch (section) {
    case SettingsSection::general: return pick("General", "Général");
    case SettingsSection::accounts: return pick("Accounts and orgs", "Comptes et organisations");
    case SettingsSection::privacy: return pick("Privacy", "Confidentialité");
    case SettingsSection::notifications: return pick("Notifications", "Notifications");
    case SettingsSection::appearance: return pick("Appearance and accessibility", "Apparence et accessibilité");
    case SettingsSection::calls: return pick("Calls", "Appels");
    case SettingsSection::captions: return pick("Captions and transcripts", "Sous-titres et transcriptions");
    case SettingsSection::devices: return pick("Devices", "Périphériques");
    case SettingsSection::files: return pick("Files", "Fichiers");
    case SettingsSection::appPermissions: return pick("App permissions", "Autorisations des applications");
    case SettingsSection::about: return pick("About", "À propos");
    }
    // Reached only with a number cast to the enum that matches no enumerator; a new section also
    // ends here until it gets its own case.
    return {};
}

SettingsSections *SettingsSections::create(QQmlEngine *, QJSEngine *)
{
    // Created on the first call and kept until the process ends, so later calls lend the same
    // object.
    static SettingsSections sections(nullptr);
    return lendToQml(sections);
}

int SettingsSections::fromName(const QString &name)
{
    const std::optional<SettingsSection> section = settingsSectionFromName(name);
    return section ? int(*section) : -1;
}

QString SettingsSections::name(int section)
{
    // The check comes before the cast, so -1, the number for no section, gives an empty name.
    return isSection(section) ? settingsSectionName(SettingsSection(section)) : QString();
}

QString SettingsSections::label(bool french, int section)
{
    return isSection(section) ? settingsSectionLabel(french, SettingsSection(section)) : QString();
}

int SettingsSections::icon(int section)
{
    // Needs no `isSection` check: -1 or 11 matches no case and falls through to 0.
    switch (SettingsSection(section)) {
    case SettingsSection::general: return 0xF6A9; // settings
    case SettingsSection::accounts: return 0xE223; // buildings
    case SettingsSection::privacy: return 0xE78F; // lock
    case SettingsSection::notifications: return 0xF114; // bell
    case SettingsSection::appearance: return 0xF592; // paint brush
    case SettingsSection::calls: return 0xE270; // call
    case SettingsSection::captions: return 0xE379; // closed captions
    case SettingsSection::devices: return 0xE6F7; // headset
    case SettingsSection::files: return 0xF418; // folder
    case SettingsSection::appPermissions: return 0xEAD7; // shield
    case SettingsSection::about: return 0xF4A3; // information
    }
    return 0;
}

QVariantList SettingsSections::navigationFirst()
{
    // Together with `navigationSecond` this covers ten of the eleven sections, each once. A new
    // section has to be added to one of the two by hand, unlike in `all`, which counts up by
    // itself.
    return {int(SettingsSection::general), int(SettingsSection::accounts), int(SettingsSection::privacy),
        int(SettingsSection::notifications), int(SettingsSection::appearance)};
}

QVariantList SettingsSections::navigationSecond()
{
    return {int(SettingsSection::calls), int(SettingsSection::captions), int(SettingsSection::devices),
        int(SettingsSection::files), int(SettingsSection::appPermissions)};
}

int SettingsSections::step(int section, int delta)
{
    // The ends do not wrap: from 10, a delta of 1 gives 11 and is cut back to 10; from 0, a delta
    // of -1 stays at 0. From -1, a delta of 1 lands on the first section.
    return std::clamp(section + delta, 0, kSectionCount - 1);
}

QString SettingsSections::appName(const QVariantList &catalogue, const QString &appId)
{
    // Without this return, an empty identifier would match the first entry that has no "id", since
    // a missing value also reads as empty text.
    if (appId.isEmpty())
        return {};
    // The first match wins, even when its name is missing, which then gives an empty text.
    for (const QVariant &entry : catalogue) {
        const QVariantMap app = entry.toMap();
        if (app.value(QStringLiteral("id")).toString() == appId)
            return app.value(QStringLiteral("name")).toString();
    }
    return {};
}

QVariantList SettingsSections::all()
{
    QVariantList sections;
    // Yields 0 to 10, the numbers that the other methods accept.
    for (int section = 0; section < kSectionCount; ++section)
        sections << section;
    return sections;
}

} // namespace vesk
