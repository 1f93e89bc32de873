/*
 * Carries keychain work from the thread of this object to a worker object on a second thread and
 * brings the answers back, both ways as queued calls. A request gets a number and a Completion in
 * a map, then its caller waits on that Completion. The worker-side methods receive copies and an
 * Answered callback and never touch the maps, which therefore need no lock. A read ahead first
 * searches for the item and reads it only if it is listed as unlocked; its answer stays in the map
 * until it is taken or dropped.
 */
#include "core/platform/keychain_thread.h"

#include "core/platform/secret_item_search.h"
#include "core/state/lifetime_guard.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace vesk {

KeychainThread &KeychainThread::shared()
{
    // The QPointer turns null when the application deletes its child, so a pointer to a destroyed
    // object is never returned.
    static QPointer<KeychainThread> made;
    if (!made)
        made = new KeychainThread(QCoreApplication::instance());
    return *made;
}

KeychainThread::KeychainThread(QObject *parent) : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("keychain"));
    // The worker is made without a parent because Qt refuses to move an object that has one to
    // another thread.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

KeychainThread::~KeychainThread()
{
    // Nothing on the thread blocks it: every job waits on its replies in the thread's event loop,
    // so it ends at once, even with a job unanswered. The waiters here are woken with nothing.
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    } else {
        // A thread that never started never emits finished, so the deleteLater connected to it
        // would not run.
        delete m_worker;
    }
}

void KeychainThread::ensureRunning()
{
    if (!m_thread.isRunning())
        m_thread.start();
}

KeychainThread::Answered KeychainThread::answerTo(Answered onUiThread)
{
    // Queued to this object, whose destructor waits for the thread: a call on its way when it
    // goes is dropped with it.
    return [this, onUiThread = std::move(onUiThread)](std::optional<KeychainAnswer> answer) {
        QMetaObject::invokeMethod(
            this, [onUiThread, answer] { onUiThread(answer); }, Qt::QueuedConnection);
    };
}

QCoro::Task<std::optional<KeychainAnswer>> KeychainThread::run(Job job, QString service, QString key, QString text)
{
    ensureRunning();
    const quint64 number = ++m_started;
    Completion<KeychainAnswer> *done
        = m_jobs.emplace(number, std::make_unique<Completion<KeychainAnswer>>()).first->second.get();
    const Answered answered = answerTo([this, number](std::optional<KeychainAnswer> answer) {
        const auto found = m_jobs.find(number);
        if (found != m_jobs.end() && answer)
            found->second->complete(*answer);
    });
    QMetaObject::invokeMethod(
        m_worker, [this, job, item = Item(service, key), text, answered] { startOnWorker(job, item, text, answered); },
        Qt::QueuedConnection);
    // Destroying this object also ends the wait, and m_jobs is gone by then; the guard must be
    // asked before any member is used again.
    const LifetimeGuard guard(this);
    std::optional<KeychainAnswer> answer = co_await done->wait();
    if (!guard.alive())
        co_return std::nullopt;
    m_jobs.erase(number);
    co_return answer;
}

void KeychainThread::startOnWorker(Job job, const Item &item, const QString &text, const Answered &answered)
{
    QKeychain::Job *started = nullptr;
    switch (job) {
    case Job::Read: started = new QKeychain::ReadPasswordJob(item.first, m_worker); break;
    case Job::Write: {
        auto *write = new QKeychain::WritePasswordJob(item.first, m_worker);
        write->setTextData(text);
        started = write;
        break;
    }
    case Job::Remove: started = new QKeychain::DeletePasswordJob(item.first, m_worker); break;
    }
    // The handler below reads the job's result and then deletes it itself, so the job must not
    // also delete itself.
    started->setAutoDelete(false);
    // Without a usable keychain the job then fails instead of storing the text unencrypted.
    started->setInsecureFallback(false);
    started->setKey(item.second);
    connect(started, &QKeychain::Job::finished, m_worker, [started, answered] {
        // The cast gives null for a write or a removal, whose answer carries an empty text.
        const auto *read = qobject_cast<const QKeychain::ReadPasswordJob *>(started);
        answered(KeychainAnswer{int(started->error()), started->errorString(), read ? read->textData() : QString()});
        started->deleteLater();
    });
    started->start();
}

void KeychainThread::readAhead(const QString &service, const QString &key)
{
    const Item item(service, key);
    // A read already started or finished for this item is kept until it is taken or dropped.
    if (m_ahead.count(item))
        return;
    ensureRunning();
    const quint64 number = ++m_started;
    m_ahead.emplace(item, AheadRead{number, std::make_unique<Completion<std::optional<KeychainAnswer>>>()});
    const Answered answered = answerTo([this, item, number](std::optional<KeychainAnswer> answer) {
        const auto found = m_ahead.find(item);
        // If read 1 is dropped and the item is read ahead again as number 2, the late answer of 1
        // finds number 2 here and is ignored.
        if (found != m_ahead.end() && found->second.number == number)
            found->second.outcome->complete(answer);
    });
    QMetaObject::invokeMethod(
        m_worker, [this, item, answered] { searchThenReadOnWorker(item, answered); }, Qt::QueuedConnection);
}

void KeychainThread::searchThenReadOnWorker(const Item &item, const Answered &answered)
{
    auto *search = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(secretItemSearch(item.first, item.second), kSecretCallTimeoutMs),
        m_worker);
    connect(search, &QDBusPendingCallWatcher::finished, m_worker, [this, item, search, answered] {
        search->deleteLater();
        const std::optional<SecretItemsListed> listed = secretItemsListed(search->reply());
        if (listed && listed->unlocked)
            startOnWorker(Job::Read, item, QString(), answered);
        else
            answered(std::nullopt);
    });
}

QCoro::Task<std::optional<KeychainAnswer>> KeychainThread::takeReadAhead(QString service, QString key)
{
    const Item item(service, key);
    const auto found = m_ahead.find(item);
    if (found == m_ahead.end())
        co_return std::nullopt;
    const LifetimeGuard guard(this);
    // Empty when the read was dropped, or this went, before it ended.
    const std::optional<std::optional<KeychainAnswer>> outcome = co_await found->second.outcome->wait();
    if (!outcome || !guard.alive())
        co_return std::nullopt;
    m_ahead.erase(item);
    co_return *outcome;
}

void KeychainThread::dropReadAhead(const QString &service, const QString &key)
{
    // Erasing the entry destroys its Completion, which wakes a waiter in takeReadAhead() with
    // nothing.
    m_ahead.erase(Item(service, key));
}

} // namespace vesk
