/*
 * Puts a Qt message handler in place while an object lives and stores each message text it
 * receives. Qt calls a plain function, so the static handler reaches its object through one shared
 * pointer. That pointer holds a single capture, and destroying a capture clears it, so two must
 * not overlap.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace vesk::test {

// Records every message printed while it lives, and still lets the previous handler see them.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { active() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

    bool mentions(const QString &text) const
    {
        for (const QString &line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static LogCapture *&active()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (LogCapture *capture = active()) {
            capture->lines.append(message);
            // Null when no handler was installed before.
            if (capture->m_previous)
                capture->m_previous(type, context, message);
        }
    }

    QtMessageHandler m_previous;
};

} // namespace vesk::test
