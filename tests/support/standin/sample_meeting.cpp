#include "sample_meeting.h"

#include "call_endpoints.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace vesk::standin {

namespace {

// One step of the colleagues' gestures: `who` toggles a hand, or sends `emoji` when there is one.
struct SampleGesture {
    const char *who;
    const char *emoji; // null: the hand goes up, or down when it is up
};

} // namespace

QStringList sampleWeeklySyncColleagues()
{
    return {QStringLiteral("u-hana"), QStringLiteral("u-bo"), QStringLiteral("u-eli")};
}

QString startSampleWeeklySync(CallEndpoints &calls, const QDateTime &now)
{
    // Started a few minutes ago, so the meeting's clock does not read zero.
    return calls.startRunningCall(QStringLiteral("mt-weekly-sync"), QStringLiteral("u-hana"),
        sampleWeeklySyncColleagues(), {QStringLiteral("u-ada")}, now.addSecs(-4 * 60));
}

void startWeeklySyncGestures(CallEndpoints &calls, const QString &callId, std::chrono::milliseconds interval)
{
    static const SampleGesture kGestures[] = {{"u-bo", nullptr}, {"u-eli", "👍"}, {"u-bo", nullptr}, {"u-hana", "🎉"},
        {"u-eli", nullptr}, {"u-bo", "❤️"}, {"u-eli", nullptr}, {"u-hana", "😂"}};
    auto *timer = new QTimer(QCoreApplication::instance());
    auto next = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [&calls, callId, next] {
        const auto found = calls.calls.find(callId);
        if (found == calls.calls.end() || !found->second.running())
            return;
        CallRecord &call = found->second;
        const SampleGesture &gesture = kGestures[*next % int(std::size(kGestures))];
        ++*next;
        CallParticipant *colleague = call.participant(QString::fromLatin1(gesture.who));
        if (!colleague || !colleague->present())
            return;
        if (gesture.emoji) {
            const QString emoji = QString::fromUtf8(gesture.emoji);
            call.reactions.append({colleague->userId, emoji});
            calls.announceReaction(call, colleague->userId, emoji);
        } else {
            colleague->raiseHand = !colleague->raiseHand;
            calls.announceHand(call, *colleague);
        }
    });
    timer->start(interval);
}

} // namespace vesk::standin
