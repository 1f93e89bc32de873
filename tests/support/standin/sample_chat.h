#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

namespace vesk::standin {

class ChatEndpoints;
class StandInService;

// Reads the people of <dir>/people.json into `chat`, serves them as the directory
// (POST /users/resolve, GET /users/search: only the people asked or found, in place of the static
// answers of routes.json), serves the sample pictures, and fills the chat with the
// sample world (`seedSampleChat`). Returns false with `problem` set when the file is unusable.
bool loadSampleChat(ChatEndpoints &chat, StandInService &service, const QString &dir, QString *problem);

// The sample world: three dozen conversations of every kind with a few hundred messages spread
// over the three weeks before `now`, seen mostly from Ada's side. The same `now` always gives
// the same world: the filler chatter comes from a seeded generator.
void seedSampleChat(ChatEndpoints &chat, const QDateTime &now);

// Lets a colleague post a line into one of Ada's conversations every `interval`.
void startSampleChatter(ChatEndpoints &chat, std::chrono::milliseconds interval);

// The Weekly sync meeting's chat ("mt-weekly-sync"): every `interval` while a call runs in it
// (`callRunning`), one of its colleagues writes a line there, as people do during a meeting.
void startWeeklySyncChatter(
    ChatEndpoints &chat, std::function<bool(const QString &channelId)> callRunning, std::chrono::milliseconds interval);

} // namespace vesk::standin
