#pragma once

#include "core/models/people.h"
#include "l10n/app_l10n.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// How every screen names people and conversations, in the active language.

// The person itself, or a copy named "Unknown user" when its name is empty, so that avatars
// and initials never start from an empty name.
Person personForDisplay(const AppL10n &l10n, const Person &person);
// The name, or "Unknown user" when it is empty (a name of spaces is kept as it is).
QString displayNameOrUnknown(const AppL10n &l10n, const QString &name);
QString personDisplayName(const AppL10n &l10n, const Person &person);
// "verified guest" or "unverified guest" for a guest; none for a member.
std::optional<QString> guestMention(const AppL10n &l10n, const Person &person);
// The display name followed by the guest mention in parentheses for a guest.
QString personNameWithGuest(const AppL10n &l10n, const Person &person);
// The conversation's name; "Notes to self" for the note-to-self conversation.
QString conversationTitle(const AppL10n &l10n, const Conversation &conversation);

// The same for QML; each call takes the localisation so bindings follow the language:
//
//     text: PersonDisplay.conversationTitle(L10n.current, conversation)
class PersonDisplay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit PersonDisplay(QObject *parent) : QObject(parent) { }
    static PersonDisplay *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE vesk::Person personForDisplay(vesk::AppL10n *l10n, const vesk::Person &person) const;
    Q_INVOKABLE QString displayNameOrUnknown(vesk::AppL10n *l10n, const QString &name) const;
    Q_INVOKABLE QString personDisplayName(vesk::AppL10n *l10n, const vesk::Person &person) const;
    // An empty text for a member.
    Q_INVOKABLE QString guestMention(vesk::AppL10n *l10n, const vesk::Person &person) const;
    Q_INVOKABLE QString personNameWithGuest(vesk::AppL10n *l10n, const vesk::Person &person) const;
    Q_INVOKABLE QString conversationTitle(vesk::AppL10n *l10n, const vesk::Conversation &conversation) const;
};

} // namespace vesk
