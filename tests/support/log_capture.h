/*
 * Collects Qt's log messages in a list by installing a process-wide message handler for an
 * object's lifetime. The handler is static and finds the list through a static pointer, so one
 * object captures at a time.
 */
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vesk::test {

// Every log line while it lives, with its category: for checks that a secret reaches no log.
class LogCapture {
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        // Copies under the lock, since other threads may be logging meanwhile.
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }

private:
    // Does not pass messages on to the previous handler, so they stay out of the usual output.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        if (s_lines)
            s_lines->append(QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ') + message);
    }
    static inline QStringList *s_lines = nullptr;
    static inline QMutex s_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace vesk::test
