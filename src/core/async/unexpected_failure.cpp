/*
 * Logs the exception being handled once per place for the life of the process, using a set of
 * places that all threads share.
 */
#include "core/async/unexpected_failure.h"

#include "core/auth/auth_log.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QtGlobal>

#include <exception>

namespace vesk {

void logUnexpectedFailure(const char *place)
{
    static QMutex mutex;
    static QSet<QByteArray> logged;
    {
        const QMutexLocker lock(&mutex);
        const QByteArray key(place);
        if (logged.contains(key))
            return;
        // Recorded before logging, so of two threads failing together one logs.
        logged.insert(key);
    }
    qWarning("unexpected failure in %s: %s (later ones there are not logged)", place,
        qPrintable(describeFailure(std::current_exception())));
}

} // namespace vesk
