#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>

namespace vesk::standin {

class CallEndpoints;

// The Weekly sync meeting ("mt-weekly-sync") of the sample world, running when the service
// starts: Hana started it, Bo and Eli are in it with camera and microphone on, and Ada hosts it
// with Hana once she joins. Returns the call's identifier.
QString startSampleWeeklySync(CallEndpoints &calls, const QDateTime &now);
// The colleagues in it, as the video-room gateway knows them (their user identifiers).
QStringList sampleWeeklySyncColleagues();

// While that call runs, every `interval` one of its colleagues raises or lowers a hand or sends
// a reaction, through the call's realtime topics as the service does for everyone.
void startWeeklySyncGestures(CallEndpoints &calls, const QString &callId, std::chrono::milliseconds interval);

} // namespace vesk::standin
