// The chat state holder over the stand-in, its live link and the send queue, all on real sockets:
// loading and selection, sending with the echo and the answer in either order, failures and
// write blocks, optimistic changes and their rollbacks, live events of every kind from another
// member, typing, drafts, and the catch-up after the link dropped. Every list model goes through
// QAbstractItemModelTester all along.
#include "../app/container_rig.h"
#include "app/di/app_dependencies.h"
#include "app/di/badge_counts.h"
#include "await.h"
#include "chat_rig.h"
#include "core/api/api_failure.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/send_queue.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using vesk::test::await;
using vesk::test::ChatRig;
using vesk::test::FakeClock;

namespace {

const QString kSend = QStringLiteral("/api/v1/channels/:c/messages");

QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &message : messages)
        out.append(message.text);
    return out;
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &message : messages)
        out.append(message.id);
    return out;
}

int countOf(const QList<ChatMessage> &messages, const QString &text)
{
    return int(std::count_if(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) { return m.text == text; }));
}

std::optional<ChatMessage> byText(const QList<ChatMessage> &messages, const QString &text)
{
    for (const ChatMessage &message : messages) {
        if (message.text == text)
            return message;
    }
    return std::nullopt;
}

std::optional<Conversation> conversation(const ChatState &state, const QString &id)
{
    for (const Conversation &c : state.conversations) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

} // namespace

class TestChatCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatRig> rig;
    std::unique_ptr<test::ChatMember> ada;
    std::unique_ptr<test::ChatMember> bo;
    std::unique_ptr<SendQueue> queue;
    FakeClock clock;
    std::unique_ptr<ChatCubit> cubit;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Ada's holder opened on `selection`, loaded, with her live link up.
    void open(const std::optional<QString> &selection = QStringLiteral("c1"))
    {
        ChatCubit::Options options;
        options.eventStream = ada->stream.get();
        options.initialSelection = selection;
        options.me = Person{QStringLiteral("u-ada"), QStringLiteral("Ada Test")};
        options.sendQueue = queue.get();
        cubit = std::make_unique<ChatCubit>(QStringLiteral("u-ada"), ada->repository.get(), options);
        const QList<QAbstractItemModel *> models{
            cubit->conversationModel(), cubit->messageModel(), cubit->pinnedModel()};
        for (QAbstractItemModel *model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        await(cubit->load());
        QTRY_VERIFY(ada->stream->peutEmettre());
        if (selection)
            QTRY_VERIFY(watching(*selection));
    }

    bool watching(const QString &channelId) const
    {
        const QByteArray topic = "/topic/channel." + channelId.toUtf8();
        const auto subscriptions = rig->service.realtime()->subscriptions();
        return std::any_of(subscriptions.cbegin(), subscriptions.cend(),
            [&](const Subscription &s) { return s.destination == topic; });
    }

    QList<ChatMessage> shown() const { return cubit->messageModel()->rows(); }
    QList<ChatMessage> stored(const QString &c = QStringLiteral("c1")) const
    {
        return cubit->store()->messagesOf(c).toList();
    }

    // Bo's answer as the service gives it, so live events come from the service's own paths.
    template<typename T>
    T asBo(QCoro::Task<T> task)
    {
        return await(std::move(task));
    }

private slots:
    void init()
    {
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        rig = std::make_unique<ChatRig>();
        ada = rig->member(QStringLiteral("u-ada"), 300ms);
        bo = rig->member(QStringLiteral("u-bo"));
        clock = FakeClock();
        queue = std::make_unique<SendQueue>(ada->repository.get());
        queue->setWait(clock.wait());
        ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        ChatMessageRecord first;
        first.authorId = QStringLiteral("u-bo");
        first.body = QStringLiteral("welcome");
        rig->chat->addHistory(c1, first);
        ChatMessageRecord second;
        second.authorId = QStringLiteral("u-ada");
        second.body = QStringLiteral("thanks");
        rig->chat->addHistory(c1, second);
    }

    void cleanup()
    {
        testers.clear();
        cubit.reset();
        queue.reset();
        // Requests of the holder may still be on their way: their clients stay until the end.
        test::retire(std::move(ada));
        test::retire(std::move(bo));
        rig.reset();
    }

    void loadsAndSelects()
    {
        open();
        const ChatState &state = cubit->state();
        QCOMPARE(state.status, ChatStatus::Ready);
        QCOMPARE(state.conversations.size(), 3);
        QCOMPARE(state.selectedId, QStringLiteral("c1"));
        QCOMPARE(texts(shown()), (QStringList{QStringLiteral("welcome"), QStringLiteral("thanks")}));
        QCOMPARE(cubit->conversationModel()->rowCount(), 3);
        // The read cursor follows the last message the service has.
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada"))->lastReadMessageId,
            rig->channel(QStringLiteral("c1")).messages.last().id);
        // The catch-up cursors start from what the load saw.
        QTRY_VERIFY(cubit->resyncCursor(QStringLiteral("c2")).has_value());

        cubit->select(QStringLiteral("c2"));
        QTRY_VERIFY(watching(QStringLiteral("c2")));
        QVERIFY(!watching(QStringLiteral("c1")));
        cubit->select(QStringLiteral("nowhere"));
        QVERIFY(!cubit->state().selectedId);
        QCOMPARE(cubit->messageModel()->rowCount(), 0);
    }

    // Older history comes a page at a time, one request at once, until the start; a failed page
    // can be asked again, a reload keeps what was fetched, and a page that no longer meets the
    // history after a reload is dropped rather than leaving a gap.
    void olderHistoryPagesToTheStart()
    {
        ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        const auto addMessages = [&](int count, const QString &prefix) {
            for (int i = 0; i < count; ++i) {
                ChatMessageRecord entry;
                entry.authorId = i % 2 ? QStringLiteral("u-ada") : QStringLiteral("u-bo");
                entry.body = prefix + QString::number(i);
                rig->chat->addHistory(c1, entry);
            }
        };
        addMessages(118, QStringLiteral("history "));
        const auto serviceIds = [&](qsizetype from) {
            QStringList ids;
            for (qsizetype i = from; i < c1.messages.size(); ++i)
                ids.append(c1.messages.at(i).id);
            return ids;
        };
        const auto olderRequests = [&] {
            const QList<Request> all = rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/messages"));
            return std::count_if(all.cbegin(), all.cend(),
                [](const Request &r) { return r.query.hasQueryItem(QStringLiteral("before")); });
        };
        const auto history = [&] { return ChatHistoryState(cubit->state().selectedHistory()); };
        open();
        QCOMPARE(idsOf(shown()), serviceIds(70));
        QCOMPARE(history(), ChatHistoryState::MoreHistory);

        cubit->loadOlderMessages();
        cubit->loadOlderMessages();
        QCOMPARE(history(), ChatHistoryState::LoadingHistory);
        QTRY_COMPARE(history(), ChatHistoryState::MoreHistory);
        QCOMPARE(olderRequests(), 1);
        QCOMPARE(idsOf(shown()), serviceIds(20));

        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/messages"), {Reply::failure(503)});
        cubit->loadOlderMessages();
        QTRY_COMPARE(history(), ChatHistoryState::HistoryFailed);
        QCOMPARE(idsOf(shown()), serviceIds(20));
        QCOMPARE(cubit->state().status, ChatStatus::Ready);

        cubit->loadOlderMessages();
        QTRY_COMPARE(history(), ChatHistoryState::HistoryComplete);
        QCOMPARE(idsOf(shown()), serviceIds(0));
        cubit->loadOlderMessages();
        QCOMPARE(olderRequests(), 3);

        // A reload keeps the history and brings what came meanwhile.
        addMessages(3, QStringLiteral("later "));
        await(cubit->load());
        QTRY_COMPARE(idsOf(shown()), serviceIds(0));
        QCOMPARE(history(), ChatHistoryState::HistoryComplete);

        // Many messages since: the latest page no longer meets the history, which starts again.
        addMessages(60, QStringLiteral("much later "));
        await(cubit->load());
        QTRY_COMPARE(idsOf(shown()), serviceIds(c1.messages.size() - 50));
        QCOMPARE(history(), ChatHistoryState::MoreHistory);

        // A page that comes back after such a reload is dropped.
        QJsonArray stale;
        ChatMessageRecord ghost;
        ghost.id = QStringLiteral("ghost");
        ghost.authorId = QStringLiteral("u-bo");
        ghost.body = QStringLiteral("from before the reload");
        stale.append(rig->chat->messageJson(ghost));
        rig->service.script("GET", QStringLiteral("/api/v1/channels/:c/messages"),
            {Reply::json(QJsonObject{{QStringLiteral("messages"), stale}}).after(200ms)});
        cubit->loadOlderMessages();
        addMessages(60, QStringLiteral("even later "));
        await(cubit->load());
        QTRY_COMPARE(history(), ChatHistoryState::MoreHistory);
        QTRY_VERIFY(std::any_of(shown().cbegin(), shown().cend(),
            [](const ChatMessage &m) { return m.text == QStringLiteral("even later 59"); }));
        QCOMPARE(idsOf(shown()), serviceIds(c1.messages.size() - 50));
    }

    void loadFailureKeepsTheList()
    {
        open();
        rig->service.script("GET", QStringLiteral("/api/v1/channels"),
            {Reply::failure(500, QStringLiteral("boom"), QStringLiteral("Service down"))});
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Service down"));
        QCOMPARE(cubit->state().conversations.size(), 3);
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Ready);
    }

    // Whichever of the live echo and the service's answer comes first replaces the optimistic copy;
    // the other finds its message in place. One message either way, never two.
    void echoAndAnswerInEitherOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("at once") << QString();
        QTest::newRow("answer first") << QStringLiteral("answer");
        QTest::newRow("echo first") << QStringLiteral("echo");
    }

    void echoAndAnswerInEitherOrder()
    {
        QFETCH(QString, order);
        open();
        QStringList arrivals;
        connect(ada->stream.get(), &VeskEventStream::events, this, [&](const VeskEvent &event) {
            if (event.type == VeskEventType::messageCreated)
                arrivals.append(QStringLiteral("echo"));
        });
        connect(queue.get(), &SendQueue::outcomes, this, [&](const SendOutcome &) { arrivals.append("answer"); });
        if (order == QLatin1String("answer"))
            rig->chat->echoDelay = 300ms;
        if (order == QLatin1String("echo"))
            rig->chat->sendInterceptor
                = [](const Request &, const std::function<Reply()> &send) { return send().after(200ms); };
        cubit->send(QStringLiteral("  hello there  "));
        // Shown at once, pending, with my name and the conversation's preview.
        const std::optional<ChatMessage> local = byText(shown(), QStringLiteral("hello there"));
        QVERIFY(local);
        QCOMPARE(local->delivery, MessageDelivery::pending);
        QVERIFY(local->author.isMe);
        QVERIFY(local->id.startsWith(QStringLiteral("c1-")));
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("You: hello there"));

        // The echo comes twice (the conversation's topic and my queue); the first arrival counts.
        QTRY_VERIFY(arrivals.contains(QStringLiteral("echo")) && arrivals.contains(QStringLiteral("answer")));
        if (!order.isEmpty())
            QCOMPARE(arrivals.first(), order);
        const QString serviceId = rig->channel(QStringLiteral("c1")).messages.last().id;
        QTRY_VERIFY(byText(shown(), QStringLiteral("hello there"))->id == serviceId);
        QCOMPARE(countOf(stored(), QStringLiteral("hello there")), 1);
        QCOMPARE(countOf(shown(), QStringLiteral("hello there")), 1);
        QCOMPARE(byText(shown(), QStringLiteral("hello there"))->delivery, MessageDelivery::sent);
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.size(), 3);
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.last().clientId, local->id);
        rig->chat->sendInterceptor = nullptr;
    }

    void twoSendsKeepTheirOrderAndIdentity()
    {
        open();
        cubit->send(QStringLiteral("one"));
        cubit->send(QStringLiteral("two"), {}, 1, {QStringLiteral("u-bo")});
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).messages.size(), 4);
        const ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        QCOMPARE(c1.messages.at(2).body, QStringLiteral("one"));
        QCOMPARE(c1.messages.at(3).body, QStringLiteral("two"));
        QVERIFY(c1.messages.at(2).clientId != c1.messages.at(3).clientId);
        QCOMPARE(c1.messages.at(3).deliveryLevel, QStringLiteral("IMPORTANT"));
        // Mentions reach the service with the message.
        QCOMPARE(c1.messages.at(3).metadata.value(QStringLiteral("mentionedUserIds")).toArray().first().toString(),
            QStringLiteral("u-bo"));
        QTRY_VERIFY(std::all_of(shown().cbegin(), shown().cend(),
            [](const ChatMessage &m) { return m.delivery == MessageDelivery::sent; }));
        QCOMPARE(texts(shown()).mid(2), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    // A reload whose page the service cut before a message arrived (a colleague's, or one of mine
    // whose answer came first) keeps that message: answers come in any order.
    void aReloadKeepsWhatArrivedWhileItsPageWasOnItsWay()
    {
        open();
        const QString pages = QStringLiteral("/api/v1/channels/:c/messages");
        QJsonArray cut;
        for (const ChatMessageRecord &message : rig->channel(QStringLiteral("c1")).messages)
            cut.append(rig->chat->messageJson(message));
        rig->service.script("GET", pages, {Reply::json(QJsonObject{{QStringLiteral("messages"), cut}}).after(250ms)});
        // Late, but within Ada's receive time-out.
        const qsizetype asked = rig->service.requestsTo("GET", pages).size();
        QCoro::Task<> reload = cubit->load();
        QTRY_VERIFY(rig->service.requestsTo("GET", pages).size() > asked);

        asBo(bo->repository->sendMessage(QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt,
            QStringLiteral("from Bo meanwhile")));
        cubit->send(QStringLiteral("mine meanwhile"));
        QTRY_VERIFY(byText(shown(), QStringLiteral("from Bo meanwhile")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("mine meanwhile"))->delivery, MessageDelivery::sent);
        const QStringList before = texts(shown());

        await(std::move(reload));
        QCOMPARE(rig->service.requestsTo("GET", pages).size(), asked + 1);
        QCOMPARE(texts(shown()), before);
        QCOMPARE(texts(shown()).mid(2).size(), 2);
        QCOMPARE(countOf(stored(), QStringLiteral("mine meanwhile")), 1);
    }

    void theFirstPageSaysItIsComing_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("saysComing");
        QTest::newRow("a conversation not opened yet") << QStringLiteral("c2") << false << true;
        QTest::newRow("its page refused") << QStringLiteral("c2") << true << true;
        QTest::newRow("the open one again: its messages stay shown") << QStringLiteral("c1") << false << false;
    }

    void theFirstPageSaysItIsComing()
    {
        QFETCH(QString, conversation);
        QFETCH(bool, fails);
        QFETCH(bool, saysComing);
        open();
        const QString pages = QStringLiteral("/api/v1/channels/:c/messages");
        const Reply late = fails ? Reply::failure(400, QStringLiteral("bad"), QStringLiteral("Messages unavailable"))
                                 : Reply::json(QJsonObject{{QStringLiteral("messages"), QJsonArray()}});
        rig->service.script("GET", pages, {Reply(late).after(250ms)});
        cubit->select(conversation);
        const qsizetype asked = rig->service.requestsTo("GET", pages).size();
        QCoro::Task<> load = cubit->loadThread(conversation);
        QTRY_VERIFY(rig->service.requestsTo("GET", pages).size() > asked);
        QCOMPARE(cubit->state().selectedLoading(), saysComing);
        // Only the open conversation says so.
        cubit->select(conversation == QStringLiteral("c1") ? QStringLiteral("c2") : QStringLiteral("c1"));
        QVERIFY(!cubit->state().selectedLoading());
        cubit->select(conversation);
        QCOMPARE(cubit->state().selectedLoading(), saysComing);

        await(std::move(load));
        QVERIFY(!cubit->state().selectedLoading());
        QVERIFY(cubit->state().firstPageLoading.isEmpty());
        QCOMPARE(cubit->state().status, fails ? ChatStatus::Failed : ChatStatus::Ready);
    }

    void failedSends_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::newRow("muted by a moderator: write block, no banner") << true;
        QTest::newRow("service failing: banner, then resent") << false;
    }

    void failedSends()
    {
        QFETCH(bool, muted);
        open();
        if (muted)
            rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada"))->modMutedUntil
                = QDateTime::currentDateTimeUtc().addSecs(600);
        else
            rig->service.script("POST", kSend,
                {Reply::failure(503, QStringLiteral("down"), QStringLiteral("Service unavailable")),
                    Reply::failure(503), Reply::failure(503),
                    Reply::failure(503, QStringLiteral("down"), QStringLiteral("Service unavailable"))});
        cubit->send(QStringLiteral("will it go"));
        QTRY_COMPARE(byText(shown(), QStringLiteral("will it go"))->delivery, MessageDelivery::failed);
        if (muted) {
            QCOMPARE(cubit->state().writeBlocks.value(QStringLiteral("c1")), ChatWriteBlock::Muted);
            QCOMPARE(cubit->state().selectedWriteBlock(), int(ChatWriteBlock::Muted));
            QCOMPARE(cubit->state().status, ChatStatus::Ready);
            return;
        }
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Service unavailable"));
        QCOMPARE(clock.waits.size(), 3);
        const QString clientId = byText(shown(), QStringLiteral("will it go"))->id;
        cubit->resendMessage(clientId);
        QCOMPARE(byText(shown(), QStringLiteral("will it go"))->delivery, MessageDelivery::pending);
        QTRY_COMPARE(byText(shown(), QStringLiteral("will it go"))->delivery, MessageDelivery::sent);
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.last().clientId, clientId);
        QCOMPARE(countOf(stored(), QStringLiteral("will it go")), 1);
    }

    void readCursorSkipsPendingCopies()
    {
        open();
        rig->chat->sendInterceptor = [](const Request &, const std::function<Reply()> &) {
            return Reply::failure(503).after(200ms); // past the receive time-out: stays pending a while
        };
        cubit->send(QStringLiteral("slow"));
        rig->service.clearRequests();
        cubit->select(QStringLiteral("c2"));
        cubit->select(QStringLiteral("c1"));
        QTRY_VERIFY(!rig->service.requestsTo("PUT", QStringLiteral("/api/v1/channels/:c/read-cursor")).isEmpty());
        const Request cursor = rig->service.requestsTo("PUT", QStringLiteral("/api/v1/channels/:c/read-cursor")).last();
        QCOMPARE(cursor.json().toObject().value(QStringLiteral("lastReadMessageId")).toString(),
            rig->channel(QStringLiteral("c1")).messages.last().id);
        rig->chat->sendInterceptor = nullptr;
    }

    void optimisticChangesAndRollbacks()
    {
        open();
        const QString welcome = byText(shown(), QStringLiteral("welcome"))->id;
        const QString thanks = byText(shown(), QStringLiteral("thanks"))->id;

        cubit->togglePinnedMessage(welcome);
        QCOMPARE(cubit->pinnedModel()->rowCount(), 1);
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).message(welcome)->pinnedBy, QStringLiteral("u-ada"));

        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/bookmark"),
            {Reply::failure(500, QStringLiteral("x"), QStringLiteral("Could not save"))});
        cubit->toggleSavedMessage(thanks);
        QVERIFY(byText(shown(), QStringLiteral("thanks"))->saved);
        QVERIFY(cubit->store()->isSaved(thanks));
        QTRY_COMPARE(cubit->state().status, ChatStatus::Failed);
        QVERIFY(!byText(shown(), QStringLiteral("thanks"))->saved);
        QVERIFY(!cubit->store()->isSaved(thanks));
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Could not save"));

        // The service no longer has it: deleted all the same, no failure shown.
        await(cubit->load());
        rig->service.script("DELETE", QStringLiteral("/api/v1/messages/:m"), {Reply::failure(404)});
        QSignalSpy answers(&rig->service, &StandInService::answerDue);
        cubit->deleteMessage(thanks);
        QVERIFY(!byText(shown(), QStringLiteral("thanks")));
        QTRY_VERIFY(std::any_of(answers.cbegin(), answers.cend(),
            [&](const QList<QVariant> &a) { return a.first().toString().endsWith(thanks); }));
        await(cubit->setReminder(welcome, QDateTime::currentDateTimeUtc().addSecs(3600))); // a witness round trip
        QCOMPARE(cubit->state().status, ChatStatus::Ready);
        QVERIFY(!byText(shown(), QStringLiteral("thanks")));

        cubit->editMessage(welcome, QStringLiteral("   "));
        cubit->editMessage(welcome, QStringLiteral("welcome"));
        QVERIFY(rig->service.requestsTo("PATCH", QStringLiteral("/api/v1/messages/:m")).isEmpty());

        // A refused reaction is undone on the message as it is by then.
        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/reactions"), {Reply::failure(500)});
        cubit->addReaction(welcome, QStringLiteral("👍"));
        QCOMPARE(
            byText(shown(), QStringLiteral("welcome"))->reactions, (QList<Reaction>{{QStringLiteral("👍"), 1, true}}));
        QTRY_VERIFY(byText(shown(), QStringLiteral("welcome"))->reactions.isEmpty());
        QVERIFY(byText(shown(), QStringLiteral("welcome"))->pinned);
    }

    void railOperations()
    {
        open();
        cubit->hide(QStringLiteral("c1"));
        QVERIFY(!cubit->state().selectedId);
        QCOMPARE(cubit->state().hidden().size(), 1);
        QCOMPARE(cubit->conversationModel()->rows().last().section, QStringLiteral("hidden"));
        await(cubit->load()); // hiding is local and survives a reload
        QCOMPARE(cubit->state().hidden().size(), 1);
        cubit->unhide(QStringLiteral("c1"));
        QVERIFY(cubit->state().hidden().isEmpty());

        cubit->togglePinned(QStringLiteral("c2"));
        QCOMPARE(cubit->conversationModel()->rows().first().conversation.id, QStringLiteral("c2"));
        QTRY_VERIFY(rig->channel(QStringLiteral("c2")).member(QStringLiteral("u-ada"))->favorite);

        cubit->search(QStringLiteral("  GÉNÉRAL "));
        QCOMPARE(cubit->conversationModel()->rowCount(), 1);
        cubit->search(QString());
        cubit->setScope(int(ChatFilterScope::Direct));
        QCOMPARE(cubit->conversationModel()->rowCount(), 2);
        cubit->setScope(int(ChatFilterScope::All));

        await(cubit->leave(QStringLiteral("c2"))); // one-to-one: cannot be left
        QVERIFY(cubit->store()->find(QStringLiteral("c2")));
        await(cubit->leave(QStringLiteral("c1")));
        QVERIFY(!cubit->store()->find(QStringLiteral("c1")));
        QVERIFY(!rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada")));
    }

    // A new one-to-one chat with someone Ada already talks to: the service answers their
    // conversation, which is listed once and keeps its messages.
    void newChatWithAnExistingPartnerReusesTheirConversation()
    {
        ChatMessageRecord hello;
        hello.authorId = QStringLiteral("u-bo");
        hello.body = QStringLiteral("hello");
        rig->chat->addHistory(rig->channel(QStringLiteral("c2")), hello);
        open();
        await(cubit->loadThread(QStringLiteral("c2")));
        QCOMPARE(stored(QStringLiteral("c2")).size(), 1);

        const std::optional<QString> id
            = await(cubit->createConversation({Person{QStringLiteral("u-bo"), QStringLiteral("Bo")}}));
        QCOMPARE(id, std::optional<QString>(QStringLiteral("c2")));
        QCOMPARE(cubit->state().conversations.size(), 3);
        QCOMPARE(cubit->conversationModel()->rowCount(), 3);
        QCOMPARE(stored(QStringLiteral("c2")).size(), 1);
    }

    // Bo acts through the service; Ada's holder follows over her live link.
    void liveEventsFromAnotherMember()
    {
        open();
        const QString welcome = byText(shown(), QStringLiteral("welcome"))->id;

        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("in the open one")));
        QTRY_VERIFY(byText(shown(), QStringLiteral("in the open one")));
        QVERIFY(!conversation(cubit->state(), QStringLiteral("c1"))->unread);

        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("psst")));
        QTRY_VERIFY(conversation(cubit->state(), QStringLiteral("c2"))->unread);
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("psst"));
        QCOMPARE(cubit->store()->unreadBadgeCount(), 1);

        asBo(bo->repository->editMessage(welcome, QStringLiteral("welcome, all")));
        QTRY_VERIFY(byText(shown(), QStringLiteral("welcome, all")));
        QVERIFY(byText(shown(), QStringLiteral("welcome, all"))->edited);
        // An edit of an old message is no news: the preview stays on the last message.
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("in the open one"));

        asBo(bo->repository->addReaction(welcome, QStringLiteral("🎉")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 1, false}}));
        cubit->addReaction(welcome, QStringLiteral("🎉"));
        QCOMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 2, true}}));
        // My own reaction's echo is not counted again; Bo's pin is the witness that it came.
        asBo(bo->repository->pinMessage(welcome));
        QTRY_COMPARE(cubit->pinnedModel()->rowCount(), 1);
        QCOMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 2, true}}));

        asBo(bo->repository->deleteMessage(welcome));
        QTRY_VERIFY(!byText(shown(), QStringLiteral("welcome, all")));
        QCOMPARE(cubit->pinnedModel()->rowCount(), 0);

        // Someone typing in the open conversation is shown for a while, never me. Bo's typing
        // goes over Bo's own link and the service hands it on.
        cubit->setTimings({200ms, 2000ms, 2000ms});
        rig->service.realtime()->push("/topic/channel.c1.typing", "{\"userId\":\"u-ada\",\"isTyping\":true}");
        bo->stream->connect();
        QTRY_VERIFY(bo->stream->signalerSaisie(QStringLiteral("c1")));
        QTRY_COMPARE(cubit->state().typingList(), QStringList{QStringLiteral("u-bo")});
        QTRY_VERIFY(cubit->state().typing.isEmpty());

        // Bo leaves: the members are read again; Ada is removed: the conversation goes.
        rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("PARTICIPANT_LEFT"),
            QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-ada")}});
        QTRY_VERIFY(!cubit->store()->find(QStringLiteral("c1")));
        QVERIFY(!cubit->state().selectedId);
    }

    // Changes to conversations, made through the service by Ada elsewhere, by Bo, or by the
    // service itself, reach the rail.
    void conversationEvents_data()
    {
        QTest::addColumn<QString>("what");
        for (const char *what : {"muted elsewhere", "favourite elsewhere", "created by Bo", "made read-only",
                 "history cleared", "deleted", "someone joined"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void conversationEvents()
    {
        QFETCH(QString, what);
        open();
        const auto rail = [this](const QString &id) { return conversation(cubit->state(), id); };
        if (what == QLatin1String("muted elsewhere")) {
            await(ada->repository->setConversationMuted(QStringLiteral("c2"), true));
            QTRY_VERIFY(rail(QStringLiteral("c2"))->muted);
        } else if (what == QLatin1String("favourite elsewhere")) {
            await(ada->repository->setConversationFavorite(QStringLiteral("c3"), true));
            QTRY_VERIFY(rail(QStringLiteral("c3"))->pinned);
            QCOMPARE(cubit->conversationModel()->rows().first().section, QStringLiteral("pinned"));
        } else if (what == QLatin1String("created by Bo")) {
            const Conversation made = await(bo->repository->createChannel(
                ConversationKind::Group, {QStringLiteral("u-ada")}, QStringLiteral("plans")));
            QTRY_VERIFY(rail(made.id));
            QCOMPARE(cubit->conversationModel()->rowCount(), 4);
        } else if (what == QLatin1String("made read-only")) {
            rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada"))->role = QStringLiteral("MEMBER");
            rig->channel(QStringLiteral("c1")).readOnly = true;
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("read_only")}});
            QTRY_COMPARE(cubit->state().selectedWriteBlock(), int(ChatWriteBlock::ReadOnly));
            rig->channel(QStringLiteral("c1")).readOnly = false;
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("read_only")}});
            QTRY_COMPARE(cubit->state().selectedWriteBlock(), -1);
        } else if (what == QLatin1String("history cleared")) {
            rig->channel(QStringLiteral("c1")).messages.clear();
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("history_cleared")}});
            QTRY_COMPARE(cubit->messageModel()->rowCount(), 0);
        } else if (what == QLatin1String("deleted")) {
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_DELETED"), {});
            QTRY_VERIFY(!rail(QStringLiteral("c1")));
            QVERIFY(!cubit->state().selectedId);
        } else {
            ChatMember joining;
            joining.userId = QStringLiteral("u-dee");
            rig->channel(QStringLiteral("c1")).members.append(joining);
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("PARTICIPANT_JOINED"),
                QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-dee")}});
            QTRY_VERIFY(std::any_of(rail(QStringLiteral("c1"))->participants.cbegin(),
                rail(QStringLiteral("c1"))->participants.cend(),
                [](const Person &p) { return p.id == QLatin1String("u-dee"); }));
        }
    }

    void draftsWaitingAreSavedAtClose()
    {
        open();
        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("half a thought"));
        cubit->close();
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first,
            QStringLiteral("half a thought"));
    }

    // Text typed in a conversation the member leaves before the draft's timer is its draft at once:
    // saved, and shown again on coming back without asking the service; erased text stays erased.
    void aDraftLeftBeforeItsTimerIsKept()
    {
        open();
        ChatCubit::Timings timings;
        timings.draftSave = 60s;
        cubit->setTimings(timings);
        const QString drafts = QStringLiteral("/api/v1/channels/:c/draft");
        const auto stored
            = [&] { return rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first; };
        const auto askedForC1 = [&] {
            const QList<Request> asked = rig->service.requestsTo("GET", drafts);
            return std::count_if(asked.cbegin(), asked.cend(),
                [](const Request &r) { return r.params.value(QStringLiteral("c")) == QLatin1String("c1"); });
        };

        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("first words"));
        cubit->select(QStringLiteral("c2"));
        QTRY_COMPARE(stored(), QStringLiteral("first words"));
        const auto asked = askedForC1();
        cubit->select(QStringLiteral("c1"));
        QCOMPARE(cubit->state().selectedDraft(), QStringLiteral("first words"));

        cubit->noterBrouillon(QStringLiteral("c1"), QString());
        cubit->select(QStringLiteral("c2"));
        QTRY_VERIFY(!rig->channel(QStringLiteral("c1")).drafts.contains(QStringLiteral("u-ada")));
        cubit->select(QStringLiteral("c1"));
        QCOMPARE(cubit->state().selectedDraft(), QString());
        QCOMPARE(askedForC1(), asked);
    }

    // A draft saved by its timer replaces the one received at the opening: coming back shows the
    // newer text, not the draft the service had before.
    void aSavedDraftReplacesTheOneReceived()
    {
        rig->channel(QStringLiteral("c1"))
            .drafts.insert(QStringLiteral("u-ada"), {QStringLiteral("old"), QDateTime::currentDateTimeUtc()});
        open();
        QTRY_COMPARE(cubit->state().selectedDraft(), QStringLiteral("old"));
        ChatCubit::Timings timings;
        timings.draftSave = 10ms;
        cubit->setTimings(timings);
        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("old and new"));
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first,
            QStringLiteral("old and new"));
        cubit->select(QStringLiteral("c2"));
        cubit->select(QStringLiteral("c1"));
        QCOMPARE(cubit->state().selectedDraft(), QStringLiteral("old and new"));
    }

    // A break while a catch-up runs is not lost: another catch-up follows, from where the first
    // one left the cursors.
    void aBreakDuringACatchUpIsCaughtUpAfterIt()
    {
        open();
        QTRY_VERIFY(cubit->resyncCursor(QStringLiteral("c3")).has_value());
        rig->chat->echoDelay = 60s; // nothing arrives live: only the catch-ups bring it
        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("first")));
        rig->service.clearRequests();
        emit ada->stream->reprises();
        QVERIFY(cubit->resyncRunning());
        emit ada->stream->reprises(); // while the first one waits for its answer
        QTRY_VERIFY(!cubit->resyncRunning());
        QCOMPARE(rig->service.requestsTo("POST", QStringLiteral("/api/v1/vesk/resync")).size(), 2);
        QCOMPARE(countOf(shown(), QStringLiteral("first")), 1);
        const QJsonArray second = rig->service.requestsTo("POST", QStringLiteral("/api/v1/vesk/resync"))
                                      .last()
                                      .json()
                                      .toObject()
                                      .value(QStringLiteral("cursors"))
                                      .toArray();
        const auto c1 = std::find_if(second.cbegin(), second.cend(),
            [](const QJsonValue &v) { return v.toObject().value(QStringLiteral("channelId")) == QLatin1String("c1"); });
        QVERIFY(c1 != second.cend());
        QCOMPARE(c1->toObject().value(QStringLiteral("afterSeq")).toInteger(), rig->channel(QStringLiteral("c1")).seq);
        rig->chat->echoDelay = 0ms;
    }

    // The container makes holders over the process's store, link and queue; the header's badge
    // follows them; a sign-out empties the queue and gives the next member a fresh store.
    void theContainerWiresHoldersAndSignOutEndsTheMembersSends()
    {
        test::ContainerRig containerRig;
        ChatEndpoints chat(containerRig.service, *containerRig.identity);
        chat.people.insert(
            QStringLiteral("ada"), ChatPerson{QStringLiteral("ada"), QStringLiteral("Ada"), QStringLiteral("L"), {}});
        chat.addChannel(QStringLiteral("c1"), QStringLiteral("PRIVATE"), QStringLiteral("general"),
            {QStringLiteral("ada"), QStringLiteral("bo")});
        chat.addChannel(
            QStringLiteral("c2"), QStringLiteral("DIRECT"), QString(), {QStringLiteral("ada"), QStringLiteral("bo")});
        auto container = containerRig.container();
        const auto tokens = containerRig.identity->signIn(QStringLiteral("ada"));
        QVERIFY(container->session().openWith(tokens.first, tokens.second));
        container->demarrerPourLeMembre();

        QSignalSpy badge(&container->badgeCounts(), &BadgeCounts::changed);
        ChatCubit *holder = container->createChatCubit(QStringLiteral("c1"), this);
        await(holder->load());
        QCOMPARE(holder->state().selectedId, QStringLiteral("c1"));
        QVERIFY(!badge.isEmpty());
        QTRY_VERIFY(container->eventStream().peutEmettre());

        chat.post(*chat.channel(QStringLiteral("c2")), QStringLiteral("bo"), QStringLiteral("hi"));
        QTRY_COMPARE(container->badgeCounts().chat(), 1);

        // A send that keeps failing waits for its next attempt when the member signs out.
        chat.sendInterceptor = [](const Request &, const std::function<Reply()> &) { return Reply::failure(503); };
        holder->send(QStringLiteral("not for the next member"));
        QTRY_COMPARE(containerRig.service.requestsTo("POST", kSend).size(), 1);
        QCOMPARE(container->sendQueue().inFlight(), 1);
        const std::shared_ptr<ChatStore> before = ChatStore::instance();
        await(container->signOut());
        QCOMPARE(container->sendQueue().inFlight(), 0);
        QVERIFY(ChatStore::instance() != before);
        QCOMPARE(container->badgeCounts().chat(), 0);
        delete holder;
        // Its clients may still have requests on their way: the container stays until the end.
        static std::vector<std::unique_ptr<AppDependencies>> retired;
        retired.push_back(std::move(container));
    }

    // The list could not be loaded while the service was out of reach: once the link is back,
    // it loads again by itself, as its Retry would have.
    void aListThatFailedLoadsAgainWhenTheLinkIsBack()
    {
        open();
        RealtimeEndpoint *realtime = rig->service.realtime();
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        rig->service.script("GET", QStringLiteral("/api/v1/channels"),
            {Reply::failure(400, QStringLiteral("bad"), QStringLiteral("Conversations unavailable"))});
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("while away")));

        realtime->refuseUpgrades(false);
        QTRY_COMPARE(cubit->state().status, ChatStatus::Ready);
        QVERIFY(!cubit->state().failureMessage);
        QTRY_COMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("while away"));
        QTRY_VERIFY(ada->stream->peutEmettre());
    }

    // The link drops; while it is down Bo posts and reacts; when it is back the holder catches
    // up from the journal once, without counting what it already had twice.
    void catchesUpAfterTheLinkDropped()
    {
        open();
        const QString welcome = byText(shown(), QStringLiteral("welcome"))->id;
        QTRY_VERIFY(cubit->resyncCursor(QStringLiteral("c1")).has_value());
        asBo(bo->repository->addReaction(welcome, QStringLiteral("👀")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("welcome"))->reactions.value(0).count, 1);

        RealtimeEndpoint *realtime = rig->service.realtime();
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("while away")));
        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("elsewhere")));
        QVERIFY(!byText(shown(), QStringLiteral("while away")));
        realtime->refuseUpgrades(false);

        QTRY_VERIFY(byText(shown(), QStringLiteral("while away")));
        QTRY_VERIFY(conversation(cubit->state(), QStringLiteral("c2"))->unread);
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("elsewhere"));
        QTRY_VERIFY(!cubit->resyncRunning());
        QCOMPARE(byText(shown(), QStringLiteral("welcome"))->reactions.value(0).count, 1);
        QCOMPARE(countOf(shown(), QStringLiteral("while away")), 1);
        QCOMPARE(*cubit->resyncCursor(QStringLiteral("c1")), rig->channel(QStringLiteral("c1")).seq);
    }
};

VESK_TEST_MAIN(TestChatCubit)
#include "tst_chat_cubit.moc"
