#include "meeting_self.h"

namespace vesk::meeting {

Person moiDeLaReunion(const std::optional<AccessToken> &token, const Person &sessionPerson)
{
    if (!token || token->isExpired() || token->userId.isEmpty())
        return sessionPerson;
    Person person;
    person.id = token->userId;
    person.name = token->name.value_or(QString()).trimmed();
    // A token without a name: the session knows the same member by name.
    if (person.name.isEmpty() && sessionPerson.id == person.id)
        person.name = sessionPerson.name;
    person.presence = PresenceStatus::Offline;
    person.isMe = true;
    return person;
}

} // namespace vesk::meeting
