#include "core/platform/termination_signal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vesk {

namespace {

// Written by the handler, read by the event loop; -1 while no object listens.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

extern "C" void onTerminate(int)
{
    const int saved = errno;
    if (writeEnd >= 0) {
        const char byte = 1;
        // A full pipe already holds a request: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent) : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        qWarning("SIGTERM cannot be taken in order: no socket pair");
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::drain);

    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // A blocking call that the signal interrupts resumes by itself.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    const int write = writeEnd;
    writeEnd = -1;
    delete m_notifier;
    ::close(write);
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignal::drain()
{
    char bytes[16];
    while (::read(readEnd, bytes, sizeof bytes) > 0) { }
    emit received();
}

} // namespace vesk
