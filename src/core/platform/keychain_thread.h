#pragma once

#include "core/async/completion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vesk {

// What the keychain answered to one job.
struct KeychainAnswer {
    int error = 0; // a QKeychain::Error
    QString errorString;
    QString text;
};

// Runs the keychain's jobs on a thread of their own. A process's first job loads the keychain's
// library and opens an encrypted session with the keyring daemon; the UI thread would take the
// daemon's replies only between the making of the window's parts. The keychain queues its jobs in
// one executor that is not safe across threads, so every job of the process runs here, on the one
// thread the application holds.
// It also reads items ahead, before anybody asks for them; only an item the Secret Service lists
// among its unlocked items, so that no unlock prompt comes before the window.
class KeychainThread final : public QObject {
    Q_OBJECT

public:
    enum class Job { Read, Write, Remove };

    // Made at first use, a child of the application: its thread ends when the application goes.
    static KeychainThread &shared();
    ~KeychainThread() override;

    // Nothing when this went away first.
    QCoro::Task<std::optional<KeychainAnswer>> run(Job job, QString service, QString key, QString text = {});

    void readAhead(const QString &service, const QString &key);
    // What the read started ahead for `key` answered, once it ended, and only to the first to
    // ask. Nothing when none was started, it read nothing (locked, absent, no service), or it was
    // dropped meanwhile.
    QCoro::Task<std::optional<KeychainAnswer>> takeReadAhead(QString service, QString key);
    // The item is about to change: what was or will be read ahead of it is stale.
    void dropReadAhead(const QString &service, const QString &key);

private:
    using Answered = std::function<void(std::optional<KeychainAnswer>)>;
    struct AheadRead {
        quint64 number = 0;
        std::unique_ptr<Completion<std::optional<KeychainAnswer>>> outcome;
    };

    using Item = std::pair<QString, QString>; // service, key

    explicit KeychainThread(QObject *parent);
    void ensureRunning();
    // On the thread; `answered` hands the answer back to the UI thread.
    void startOnWorker(Job job, const Item &item, const QString &text, const Answered &answered);
    void searchThenReadOnWorker(const Item &item, const Answered &answered);
    Answered answerTo(Answered onUiThread);

    QThread m_thread;
    // Lives on m_thread, which deletes it when it ends; the keychain's jobs are its children.
    QObject *m_worker = nullptr;
    std::map<quint64, std::unique_ptr<Completion<KeychainAnswer>>> m_jobs;
    // A read dropped and started again is told from the first by its number.
    std::map<Item, AheadRead> m_ahead;
    quint64 m_started = 0;
};

} // namespace vesk
