#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace vesk::meeting {

class MeetingCubit;

// The end of a meeting on the screen: hangs up with the service and runs the exit (the call
// window closes, or the main window goes back to the meeting's return route) once the hang-up
// completed or after the time limit, whichever comes first. It owns itself and outlives the
// scene that started it: the exit is what removes that scene.
class MeetingLeaveSequence : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultLimit{3000};

    static void start(MeetingCubit *cubit, std::function<void()> exit, std::chrono::milliseconds limit = defaultLimit);

private:
    MeetingLeaveSequence(std::function<void()> exit, std::chrono::milliseconds limit);
    void hangUp(MeetingCubit *cubit);
    void finish();

    std::function<void()> m_exit;
    QTimer m_limit;
    bool m_finished = false;
};

} // namespace vesk::meeting
