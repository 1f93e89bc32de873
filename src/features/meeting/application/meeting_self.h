#pragma once

#include "core/auth/access_token.h"
#include "core/models/people.h"

#include <optional>

namespace vesk::meeting {

// The signed-in person as a meeting shows them: from a valid access token that names a user
// (its name trimmed, offline, marked as oneself), else the session's current person.
Person moiDeLaReunion(const std::optional<AccessToken> &token, const Person &sessionPerson);

} // namespace vesk::meeting
