#pragma once

#include <QDateTime>

namespace vesk::standin {

class ChatEndpoints;
class TeamsEndpoints;

// Three teams of the sample people, seen mostly from Ada's side: channels of both layouts and
// privacies, posts with replies and reactions over the days before `now`, a favourite channel,
// a listed channel Ada can join, and one team she is not in.
void seedSampleTeams(TeamsEndpoints &teams, ChatEndpoints &chat, const QDateTime &now);

} // namespace vesk::standin
