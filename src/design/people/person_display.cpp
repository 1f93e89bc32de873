#include "design/people/person_display.h"

#include "core/state/qml_singleton.h"

#include "l10n/app_l10n.h"
#include "l10n/locale_choice.h"

namespace vesk {

namespace {

QString unknownUser(const AppL10n &l10n)
{
    return l10n.isFrench() ? QStringLiteral("Utilisateur inconnu") : QStringLiteral("Unknown user");
}

// QML may pass no localisation while it starts; the process's choice stands in.
const AppL10n &orActive(const AppL10n *l10n)
{
    return l10n ? *l10n : LocaleChoice::instance().l10n();
}

} // namespace

Person personForDisplay(const AppL10n &l10n, const Person &person)
{
    return person.name.isEmpty() ? person.copyWith({.name = unknownUser(l10n)}) : person;
}

QString displayNameOrUnknown(const AppL10n &l10n, const QString &name)
{
    return name.isEmpty() ? unknownUser(l10n) : name;
}

QString personDisplayName(const AppL10n &l10n, const Person &person)
{
    return displayNameOrUnknown(l10n, person.name);
}

std::optional<QString> guestMention(const AppL10n &l10n, const Person &person)
{
    // An unset status is what marks a member; a status other than Verified falls through to the
    // unverified wording below.
    if (!person.guestStatus)
        return std::nullopt;
    const bool fr = l10n.isFrench();
    if (*person.guestStatus == GuestStatus::Verified)
        return fr ? QStringLiteral("invité vérifié") : QStringLiteral("verified guest");
    return fr ? QStringLiteral("invité non vérifié") : QStringLiteral("unverified guest");
}

QString personNameWithGuest(const AppL10n &l10n, const Person &person)
{
    const QString name = personDisplayName(l10n, person);
    const std::optional<QString> mention = guestMention(l10n, person);
    // A verified guest named Rita gives "Rita (verified guest)" in English; a nameless one gives
    // "Unknown user (verified guest)".
    return mention ? name + QStringLiteral(" (") + *mention + QLatin1Char(')') : name;
}

QString conversationTitle(const AppL10n &l10n, const Conversation &conversation)
{
    // The flag wins over any stored name. Other conversations return their name as it stands, even
    // when it is empty, with no fallback as there is for people.
    if (conversation.noteToSelf)
        return l10n.isFrench() ? QStringLiteral("Notes pour moi") : QStringLiteral("Notes to self");
    return conversation.name;
}

PersonDisplay *PersonDisplay::create(QQmlEngine *, QJSEngine *)
{
    // One parentless object serves the whole process, so each call hands out the same instance.
    static PersonDisplay display(nullptr);
    return lendToQml(display);
}

Person PersonDisplay::personForDisplay(AppL10n *l10n, const Person &person) const
{
    // The vesk:: qualifier is required: inside the class, the unqualified name finds this method
    // and hides the free function.
    return vesk::personForDisplay(orActive(l10n), person);
}

QString PersonDisplay::displayNameOrUnknown(AppL10n *l10n, const QString &name) const
{
    return vesk::displayNameOrUnknown(orActive(l10n), name);
}

QString PersonDisplay::personDisplayName(AppL10n *l10n, const Person &person) const
{
    return vesk::personDisplayName(orActive(l10n), person);
}

QString PersonDisplay::guestMention(AppL10n *l10n, const Person &person) const
{
    // The missing value becomes an empty text, so a binding always receives a string.
    return vesk::guestMention(orActive(l10n), person).value_or(QString());
}

QString PersonDisplay::personNameWithGuest(AppL10n *l10n, const Person &person) const
{
    return vesk::personNameWithGuest(orActive(l10n), person);
}

QString PersonDisplay::conversationTitle(AppL10n *l10n, const Conversation &conversation) const
{
    return vesk::conversationTitle(orActive(l10n), conversation);
}

} // namespace vesk
