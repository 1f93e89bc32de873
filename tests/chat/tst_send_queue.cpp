// The send queue against the stand-in over real sockets: order per conversation, one send on the
// wire at a time, retries and their waits (a fake clock), failures of every kind, sign-out, and a
// soak with injected faults that must lose and duplicate nothing.
#include "await.h"
#include "chat_rig.h"
#include "core/api/api_failure.h"
#include "core/auth/token_refresher.h"
#include "features/chat/data/send_queue.h"
#include "test_main.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::ChatRig;
using vesk::test::FakeClock;

Q_DECLARE_METATYPE(QList<vesk::standin::Reply>)
Q_DECLARE_METATYPE(vesk::standin::Reply)
Q_DECLARE_METATYPE(QList<std::chrono::milliseconds>)

namespace {

const QString kSend = QStringLiteral("/api/v1/channels/:c/messages");
// Long enough that an answer given at once still arrives in time on a busy machine (the stand-in
// shares the test's thread); the answers meant to time out come well after it.
constexpr auto kReceiveTimeout = 700ms;
constexpr auto kPastTheTimeout = 1400ms;

PendingSend pending(const QString &channelId, const QString &text)
{
    PendingSend send;
    send.channelId = channelId;
    send.clientId = nextClientId(channelId);
    send.text = text;
    return send;
}

// Delegates to the service, but breaks with an error of another kind for one client id.
class BreakingRepository final : public ChatRepository {
public:
    BreakingRepository(ChatRepository &inner, QString breakFor) : m_inner(inner), m_breakFor(std::move(breakFor)) { }
    QCoro::Task<QList<Conversation>> fetchConversations() override { return m_inner.fetchConversations(); }
    QCoro::Task<QList<ChatMessage>> fetchMessages(QString c) override { return m_inner.fetchMessages(c); }
    QCoro::Task<ChatMessage> sendMessage(QString c, QString clientId, std::optional<MessageQuote> q, QString text,
        QList<MessageAttachment> a, MessagePriority p) override
    {
        if (clientId == m_breakFor)
            throw std::runtime_error("broken attachment");
        co_return co_await m_inner.sendMessage(c, clientId, q, text, a, p);
    }
    QCoro::Task<ChatMessage> forwardMessage(QString id, QString c, QString comment) override
    {
        return m_inner.forwardMessage(id, c, comment);
    }
    QCoro::Task<ChatMessage> editMessage(QString id, QString text) override { return m_inner.editMessage(id, text); }
    QCoro::Task<> deleteMessage(QString id) override { return m_inner.deleteMessage(id); }
    QCoro::Task<> addReaction(QString id, QString e) override { return m_inner.addReaction(id, e); }
    QCoro::Task<> removeReaction(QString id, QString e) override { return m_inner.removeReaction(id, e); }
    QCoro::Task<> markRead(QString c, QString id) override { return m_inner.markRead(c, id); }

private:
    ChatRepository &m_inner;
    QString m_breakFor;
};

// Opens the session with a new token of the same member.
class RenewingRefresher final : public TokenRefresher {
public:
    RenewingRefresher(Session &session, standin::IdentityEndpoints &identity) : m_session(session), m_identity(identity)
    {
    }
    int renewals = 0;
    QCoro::Task<bool> refresh() override
    {
        ++renewals;
        co_return m_session.open(m_identity.newAccessToken(m_session.userId()));
    }

private:
    Session &m_session;
    standin::IdentityEndpoints &m_identity;
};

} // namespace

class TestSendQueue : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatRig> rig;
    std::unique_ptr<test::ChatMember> ada;
    std::unique_ptr<SendQueue> queue;
    FakeClock clock;
    QList<SendOutcome> outcomes;

    void makeQueue(ChatRepository *repository)
    {
        queue = std::make_unique<SendQueue>(repository);
        queue->setWait(clock.wait());
        connect(queue.get(), &SendQueue::outcomes, this, [this](const SendOutcome &o) { outcomes.append(o); });
    }

    // Waits between attempts last until the flag is set.
    std::shared_ptr<bool> holdWaits()
    {
        auto release = std::make_shared<bool>(false);
        queue->setWait([release](std::chrono::milliseconds) { return waitFor(release); });
        return release;
    }
    static QCoro::Task<> waitFor(std::shared_ptr<bool> release)
    {
        while (!*release)
            co_await QCoro::sleepFor(10ms);
    }

private slots:
    void init()
    {
        rig = std::make_unique<ChatRig>();
        ada = rig->member(QStringLiteral("u-ada"), kReceiveTimeout);
        clock = FakeClock();
        outcomes.clear();
        makeQueue(ada->repository.get());
    }

    void cleanup()
    {
        queue.reset();
        // Answers may still be on their way: the client stays until the end.
        test::retire(std::move(ada));
        rig.reset();
    }

    void clientIdsAreUniqueWithinOneMicrosecond()
    {
        const QRegularExpression shape(QStringLiteral("^c1-\\d{16,}$"));
        QSet<QString> seen;
        for (int i = 0; i < 5000; ++i) {
            const QString id = nextClientId(QStringLiteral("c1"));
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
        }
        const qint64 first = clientStampMicros(3);
        QVERIFY(clientStampMicros() >= first + 3); // three reserved stamps are never given again
    }

    // What the service answers on each attempt, what the queue waits, how the send ends.
    void retries_data()
    {
        QTest::addColumn<QList<Reply>>("answers");
        QTest::addColumn<QList<std::chrono::milliseconds>>("waits");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("code");
        using W = QList<std::chrono::milliseconds>;
        const Reply server = Reply::failure(503, QStringLiteral("unavailable"), QStringLiteral("Try later"));
        const Reply dropped = Reply::dropped();
        const Reply late = Reply::failure(500).after(kPastTheTimeout);
        QTest::newRow("server three times, then sent")
            << QList<Reply>{server, server, server} << W{1s, 2s, 4s} << true << QString();
        // Qt sends a request again by itself when its connection closed before any answer, and so
        // does the HTTP layer once for a send (it carries an idempotency key): every try is dropped.
        QTest::newRow("network four times") << QList<Reply>(16, dropped) << W{1s, 2s, 4s} << false << QString();
        QTest::newRow("time-out, then sent") << QList<Reply>{late} << W{1s} << true << QString();
        QTest::newRow("retry-after 90 s waits 60 s")
            << QList<Reply>{Reply::failure(429, QStringLiteral("slow_down")).withHeader("Retry-After", "90")} << W{60s}
            << true << QString();
        QTest::newRow("retry-after 5 s, back-off doubled all the same")
            << QList<Reply>{Reply::failure(429).withHeader("Retry-After", "5"), server} << W{5s, 2s} << true
            << QString();
        QTest::newRow("business refusal at once") << QList<Reply>{Reply::envelope(403,
            QJsonObject{{QStringLiteral("error"), QStringLiteral("member_muted")},
                {QStringLiteral("message"), QStringLiteral("Muted")},
                {QStringLiteral("meta"),
                    QJsonObject{{QStringLiteral("errorCode"), QStringLiteral("CHANNEL_MEMBER_MUTED")}}}})}
                                                  << W{} << false << QStringLiteral("CHANNEL_MEMBER_MUTED");
        QTest::newRow("not found at once") << QList<Reply>{Reply::failure(404, QStringLiteral("channel_not_found"))}
                                           << W{} << false << QStringLiteral("channel_not_found");
    }

    void retries()
    {
        QFETCH(QList<Reply>, answers);
        QFETCH(QList<std::chrono::milliseconds>, waits);
        QFETCH(bool, sent);
        QFETCH(QString, code);
        rig->service.script("POST", kSend, answers);
        const PendingSend send = pending(QStringLiteral("c1"), QStringLiteral("hello"));
        queue->enqueue(send);
        QTRY_COMPARE(outcomes.size(), 1);
        const SendOutcome &outcome = outcomes.first();
        QCOMPARE(outcome.clientId, send.clientId);
        QCOMPARE(outcome.state, sent ? SendState::sent : SendState::failed);
        QCOMPARE(clock.waits, waits);
        if (!sent)
            QCOMPARE(outcome.failureCode.value_or(QString()), code);
        if (sent) {
            QVERIFY(outcome.message);
            QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), QStringList{send.clientId});
            QCOMPARE(outcome.message->id, rig->channel(QStringLiteral("c1")).messages.last().id);
        } else {
            QVERIFY(rig->channel(QStringLiteral("c1")).messages.isEmpty());
        }
        rig->service.clearScripts();
        QCOMPARE(queue->inFlight(), 0);
        // One outcome per send, never one per attempt: a later send is the witness.
        queue->enqueue(pending(QStringLiteral("c1"), QStringLiteral("witness")));
        QTRY_COMPARE(outcomes.size(), 2);
    }

    // A send answered 401 is sent again once the token is renewed; when that replay fails for a
    // passing reason, the queue waits and tries again as for any such failure.
    void aFailedReplayAfterARenewalIsRetried_data()
    {
        QTest::addColumn<Reply>("replayAnswer");
        QTest::addColumn<QList<std::chrono::milliseconds>>("waits");
        QTest::newRow("server") << Reply::failure(503) << QList<std::chrono::milliseconds>{1s};
        QTest::newRow("rate limited") << Reply::failure(429).withHeader("Retry-After", "5")
                                      << QList<std::chrono::milliseconds>{5s};
    }

    void aFailedReplayAfterARenewalIsRetried()
    {
        QFETCH(Reply, replayAnswer);
        QFETCH(QList<std::chrono::milliseconds>, waits);
        Session session;
        session.open(rig->identity->newAccessToken(QStringLiteral("u-ada")));
        RenewingRefresher refresher(session, *rig->identity);
        const AppConfig config = AppConfig(rig->service.apiBaseUrl().toString())
                                     .copyWithTimeouts(std::chrono::seconds(5), kReceiveTimeout);
        ApiClient client(config, &session, &refresher);
        RemoteChatRepository repository(
            client, [] { return QStringLiteral("u-ada"); }, ada->directory.get());
        makeQueue(&repository);
        const auto dropQueue = qScopeGuard([this] { queue.reset(); }); // before what it sends through
        rig->service.script("POST", kSend,
            {Reply::failure(401, QStringLiteral("token_expired"), QStringLiteral("Expired")), replayAnswer});

        const PendingSend send = pending(QStringLiteral("c1"), QStringLiteral("hello"));
        queue->enqueue(send);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().state, SendState::sent);
        QCOMPARE(refresher.renewals, 1);
        QCOMPARE(clock.waits, waits);
        QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), QStringList{send.clientId});
        QCOMPARE(rig->service.requestsTo("POST", kSend).size(), 3);
    }

    void forwardsAreSentOnce()
    {
        const ChatMessageRecord &source
            = rig->chat->post(rig->channel(QStringLiteral("c2")), QStringLiteral("u-bo"), QStringLiteral("look"));
        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/forward"), {Reply::failure(503)});
        PendingSend send = pending(QStringLiteral("c1"), QStringLiteral("look"));
        send.forwardSourceId = source.id;
        queue->enqueue(send);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().state, SendState::failed);
        QVERIFY(clock.waits.isEmpty());
        QCOMPARE(rig->service.requestsTo("POST", QStringLiteral("/api/v1/messages/:m/forward")).size(), 1);
    }

    void oneConversationInOrderOneAtATime()
    {
        QStringList log;
        connect(&rig->service, &StandInService::requestReceived, this, [&](const Request &request) {
            if (request.method == "POST")
                log.append(QStringLiteral("request"));
        });
        connect(&rig->service, &StandInService::answerDue, this, [&](const QString &path, bool) {
            if (path.endsWith(QLatin1String("/messages")))
                log.append(QStringLiteral("answer"));
        });
        // The first one is retried twice, the second answered late: the third still waits its turn.
        rig->service.script("POST", kSend, {Reply::failure(500), Reply::failure(502)});
        QStringList queued;
        for (const char *text : {"one", "two", "three"}) {
            const PendingSend send = pending(QStringLiteral("c1"), QString::fromLatin1(text));
            queued.append(send.clientId);
            queue->enqueue(send);
        }
        QTRY_COMPARE(outcomes.size(), 3);
        QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), queued);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(outcomes.at(i).clientId, queued.at(i));
        QCOMPARE(log.size(), 10);
        for (int i = 0; i < log.size(); ++i)
            QCOMPARE(log.at(i), i % 2 ? QStringLiteral("answer") : QStringLiteral("request"));
    }

    void otherConversationsDoNotWait()
    {
        // c1's retry waits until released; c2's message goes out meanwhile.
        const auto release = holdWaits();
        rig->service.script("POST", kSend, {Reply::failure(503)});
        const PendingSend stuck = pending(QStringLiteral("c1"), QStringLiteral("stuck"));
        queue->enqueue(stuck);
        queue->enqueue(pending(QStringLiteral("c1"), QStringLiteral("behind")));
        QTRY_COMPARE(rig->service.requestsTo("POST", kSend).size(), 1);
        const PendingSend other = pending(QStringLiteral("c2"), QStringLiteral("free"));
        queue->enqueue(other);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().clientId, other.clientId);
        QVERIFY(rig->channel(QStringLiteral("c1")).messages.isEmpty());
        *release = true;
        QTRY_COMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes.at(1).clientId, stuck.clientId);
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.size(), 2);
    }

    void anyErrorEndsTheSendAndTheQueueGoesOn()
    {
        const PendingSend broken = pending(QStringLiteral("c1"), QStringLiteral("broken"));
        BreakingRepository breaking(*ada->repository, broken.clientId);
        makeQueue(&breaking);
        queue->enqueue(broken);
        const PendingSend next = pending(QStringLiteral("c1"), QStringLiteral("next"));
        queue->enqueue(next);
        QTRY_COMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.at(0).clientId, broken.clientId);
        QCOMPARE(outcomes.at(0).state, SendState::failed);
        QVERIFY(clock.waits.isEmpty());
        QCOMPARE(outcomes.at(1).state, SendState::sent);
        QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), QStringList{next.clientId});
    }

    void signOutCancelsQueuedSends()
    {
        const auto release = holdWaits();
        rig->service.script("POST", kSend, {Reply::failure(503)});
        queue->enqueue(pending(QStringLiteral("c1"), QStringLiteral("retrying")));
        queue->enqueue(pending(QStringLiteral("c1"), QStringLiteral("queued")));
        QTRY_COMPARE(rig->service.requestsTo("POST", kSend).size(), 1);
        queue->cancelAll();
        QCOMPARE(queue->inFlight(), 0);
        *release = true;
        // The next member's send goes out on the same conversation; nothing of the first follows.
        test::retire(std::move(ada));
        ada = rig->member(QStringLiteral("u-bo"), kReceiveTimeout);
        makeQueue(ada->repository.get());
        const PendingSend theirs = pending(QStringLiteral("c1"), QStringLiteral("mine now"));
        queue->enqueue(theirs);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().clientId, theirs.clientId);
        QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), QStringList{theirs.clientId});
    }

    void cancelledQueueStillTakesNewSends()
    {
        const auto release = holdWaits();
        rig->service.script("POST", kSend, {Reply::failure(503)});
        queue->enqueue(pending(QStringLiteral("c1"), QStringLiteral("old")));
        QTRY_COMPARE(rig->service.requestsTo("POST", kSend).size(), 1);
        queue->cancelAll();
        const PendingSend fresh = pending(QStringLiteral("c1"), QStringLiteral("new"));
        queue->enqueue(fresh);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first().clientId, fresh.clientId);
        *release = true;
        // The old drain wakes, sees it was cancelled and sends nothing more: a witness send shows it.
        const PendingSend witness = pending(QStringLiteral("c1"), QStringLiteral("witness"));
        queue->enqueue(witness);
        QTRY_COMPARE(outcomes.size(), 2);
        QCOMPARE(rig->clientIdsAt(QStringLiteral("c1")), (QStringList{fresh.clientId, witness.clientId}));
    }

    // 1,000 messages over 10 conversations while the service fails in every way a network and a
    // busy service can: each conversation's order is kept, nothing is lost or stored twice, and
    // every send ends in one outcome.
    void soak()
    {
        QRandomGenerator random(20261214);
        // Idempotency key -> faults so far. At most two per send: a loaded machine can add a time-out
        // of its own, and a send must still have a try left then (the last try that works after
        // three failures is tested on its own above).
        QHash<QByteArray, int> faultsOf;
        rig->chat->sendInterceptor = [&](const Request &request, const std::function<Reply()> &send) {
            int &faults = faultsOf[request.header("idempotency-key")];
            const quint32 roll = random.bounded(100u);
            if (faults >= 2 || roll >= 30)
                return send();
            ++faults;
            switch (roll % 6) {
            case 0: return Reply::failure(500);
            case 1: return Reply::failure(429, QStringLiteral("rate_limited")).withHeader("Retry-After", "1");
            case 2: return Reply::dropped(); // lost before the service saw it
            case 3: {
                Reply stored = send(); // stored, but the answer is lost
                stored.dropConnection = true;
                return stored;
            }
            case 4: {
                Reply stored = send(); // stored, answered after the client gave up
                return stored.after(kPastTheTimeout);
            }
            default: return Reply::failure(502).after(kPastTheTimeout); // nothing stored, time-out
            }
        };
        QHash<QString, QStringList> queued;
        for (int i = 0; i < 1000; ++i) {
            const QString channelId = QStringLiteral("s%1").arg(i % 10);
            if (!rig->chat->channel(channelId))
                rig->chat->addChannel(channelId, QStringLiteral("PRIVATE"), channelId, {QStringLiteral("u-ada")});
            const PendingSend send = pending(channelId, QStringLiteral("message %1").arg(i));
            queued[channelId].append(send.clientId);
            queue->enqueue(send);
        }
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1000, 120000);
        QSet<QString> ended;
        for (const SendOutcome &outcome : std::as_const(outcomes)) {
            QVERIFY2(outcome.state == SendState::sent,
                qPrintable(outcome.clientId + QLatin1Char(' ') + outcome.failureCode.value_or(QString())
                    + QLatin1Char(' ') + outcome.failureMessage.value_or(QString())));
            QVERIFY(!ended.contains(outcome.clientId));
            ended.insert(outcome.clientId);
            QVERIFY(outcome.message && !outcome.message->id.isEmpty());
        }
        for (auto it = queued.cbegin(); it != queued.cend(); ++it)
            QCOMPARE(rig->clientIdsAt(it.key()), it.value());
        QCOMPARE(queue->inFlight(), 0);
        rig->chat->sendInterceptor = nullptr;
        QVERIFY(!clock.waits.isEmpty());
        QVERIFY(std::all_of(clock.waits.cbegin(), clock.waits.cend(), [](auto w) { return w <= 4s; }));
    }
};

VESK_TEST_MAIN(TestSendQueue)
#include "tst_send_queue.moc"
