#pragma once

#include <QProcess>
#include <QTest>

namespace vesk::test {

// A program the test starts, its standard output and error kept together; killed when the test
// leaves it running.
class ProgramProcess {
public:
    ProgramProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
        const QString &workingDirectory = {})
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        if (!workingDirectory.isEmpty())
            m_process.setWorkingDirectory(workingDirectory);
        m_process.start(program, arguments);
    }
    ~ProgramProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ProgramProcess(const ProgramProcess &) = delete;
    ProgramProcess &operator=(const ProgramProcess &) = delete;

    QProcess &process() { return m_process; }

    // Waits for a line of output holding `text` (not past the program's end); the output seen so
    // far stays readable.
    bool waitForOutput(const QString &text, int timeoutMs)
    {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return m_output.contains(text) || m_process.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
            && m_output.contains(text);
    }
    const QString &output()
    {
        read();
        return m_output;
    }

private:
    void read() { m_output += QString::fromUtf8(m_process.readAll()); }

    QProcess m_process;
    QString m_output;
};

} // namespace vesk::test
