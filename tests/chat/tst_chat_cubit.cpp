// The chat state holder over the stand-in, its live link and the send queue, all on real sockets:
// loading and selection, sending with the echo and the answer in either order, failures and
// write blocks, optimistic changes and their rollbacks, live events of every kind from another
// member, typing, drafts, and the catch-up after the link dropped. Every list model goes through
// QAbstractItemModelTester all along.
#include "../app/container_rig.h"
#include "app/di/app_dependencies.h"
#include "app/di/badge_counts.h"
#include "app/di/presence_registry.h"
#include "await.h"
#include "chat_rig.h"
#include "core/api/api_failure.h"
#include "core/async/completion.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/application/chat_list_models.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/send_queue.h"
#include "features/chat/presentation/rail/rail_section_model.h"
#include "features/chat/presentation/tabs/shared_items_state.h"
#include "features/chat/presentation/threads/thread_list_state.h"
#include "features/common/data/presence_repository.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using vesk::test::await;
using vesk::test::ChatRig;
using vesk::test::FakeClock;

namespace {

// Route pattern, with ":c" standing for the conversation id. Reading a conversation's pages uses
// the same path, so the method given beside it (POST here, GET for pages) tells a send from a
// load.
const QString kSend = QStringLiteral("/api/v1/channels/:c/messages");

// Keeps the order of the list, so comparing the result checks the order of the messages as well as
// their content.
QStringList texts(const QList<ChatMessage> &messages)
{
    QStringList out;
    for (const ChatMessage &message : messages)
        out.append(message.text);
    return out;
}

// The tests use it to show that a message is neither lost nor doubled. The cast gives int, the
// type of the literals QCOMPARE sets it against.
int countOf(const QList<ChatMessage> &messages, const QString &text)
{
    return int(std::count_if(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) { return m.text == text; }));
}

// Returns a copy of the first match, frozen at the time of the call: a test that waits for a
// change must call it again inside the QTRY macro. Callers that use the arrow directly count on
// the message being there, since an empty optional must not be dereferenced.
std::optional<ChatMessage> byText(const QList<ChatMessage> &messages, const QString &text)
{
    for (const ChatMessage &message : messages) {
        if (message.text == text)
            return message;
    }
    return std::nullopt;
}

// Looks in the state the holder publishes, not in the store. The result is a copy, so each check
// made after a change has to ask again; nothing is returned once the conversation has left the
// list.
std::optional<Conversation> conversation(const ChatState &state, const QString &id)
{
    for (const Conversation &c : state.conversations) {
        if (c.id == id)
            return c;
    }
    return std::nullopt;
}

// A wait between send attempts that lasts until the test opens the gate.
QCoro::Task<> untilOpened(std::shared_ptr<Completion<>> gate)
{
    // The gate is taken as a shared pointer by value, so the suspended coroutine keeps it alive by
    // itself, even when the function that passed it has returned.
    co_await gate->wait();
}

// Reads the rows of the model, so the order is the one after sections and filters, not that of the
// state's conversations.
QStringList railOrder(ConversationListModel *model)
{
    QStringList ids;
    for (const ConversationRow &row : model->rows())
        ids.append(row.conversation.id);
    return ids;
}

// Rail rows from "p.a r.b h.c": each word is a section's first letter and a conversation id.
QList<ConversationRow> railRows(const QString &words)
{
    QList<ConversationRow> rows;
    // Empty parts are skipped, so extra spaces between words make no row without an id.
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts)) {
        ConversationRow row;
        // The first two characters are the section letter and the dot: "r.c" gives id "c" in the
        // recent section. The name repeats the id so that a row is not nameless.
        row.conversation.id = word.mid(2);
        row.conversation.name = word.mid(2);
        // A word that starts with neither p nor r lands in the hidden section, so a mistyped
        // letter gives a hidden row and not an error.
        row.section = word.startsWith(u'p') ? u"pinned"_s : word.startsWith(u'r') ? u"recent"_s : u"hidden"_s;
        rows.append(row);
    }
    return rows;
}

// What the rail shows: its ids in order, a folded section's stand-in marked with a star.
QString railShown(const RailSectionModel &rail)
{
    QStringList shown;
    // Walks the proxy through its public model interface, as a view would. With the rows "p.a r.c
    // r.d" and the recent section folded on its first row, the result is "a c*".
    for (int row = 0; row < rail.rowCount(); ++row) {
        const QModelIndex at = rail.index(row, 0);
        shown.append(at.data(ConversationListModel::IdRole).toString()
            + (at.data(RailSectionModel::FoldedRole).toBool() ? u"*"_s : QString()));
    }
    return shown.join(u' ');
}

} // namespace

// Fixture for the holder tests. Qt Test calls init and cleanup around each test function and each
// data row, so the members below are made anew every time. They are declared from what is used to
// what uses it: the holder points at the queue and at Ada's stream and repository, and the testers
// point at the holder's models.
class TestChatCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatRig> rig;
    // The member whose screen is under test. Her client gets a short receive time-out in init,
    // which bounds how long a test may hold back an answer meant for her.
    std::unique_ptr<test::ChatMember> ada;
    // The other person in the conversations. He has a session, client and stream of his own, so
    // what he does reaches Ada through the service and not through shared objects.
    std::unique_ptr<test::ChatMember> bo;
    // Held by the fixture and given to the holder as a plain pointer, so it has to be destroyed
    // after the holder.
    std::unique_ptr<SendQueue> queue;
    // The function returned by wait() keeps a pointer to this object, so it must stay at the same
    // address while the queue can still ask for a wait.
    FakeClock clock;
    std::unique_ptr<ChatCubit> cubit;
    // Each tester watches a model owned by the holder, so the list is emptied before the holder
    // goes.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Ada's holder opened on `selection`, loaded, with her live link up.
    void open(const std::optional<QString> &selection = QStringLiteral("c1"))
    {
        ChatCubit::Options options;
        options.eventStream = ada->stream.get();
        // Without a selection the holder opens with the list alone, which the tests on request
        // counts and on the rail rely on.
        options.initialSelection = selection;
        options.me = Person{QStringLiteral("u-ada"), QStringLiteral("Ada Test")};
        options.sendQueue = queue.get();
        cubit = std::make_unique<ChatCubit>(QStringLiteral("u-ada"), ada->repository.get(), options);
        // The testers are attached before the first load, so the rows that load inserts are
        // checked too, not only the later changes.
        const QList<QAbstractItemModel *> models{
            cubit->conversationModel(), cubit->messageModel(), cubit->pinnedModel()};
        for (QAbstractItemModel *model : models)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Waits for the load to end, so tests can read the state straight after open().
        await(cubit->load());
        // The link comes up separately from the load. Tests that publish events need it, as an
        // event sent before the connection would have nobody to go to.
        QTRY_VERIFY(ada->stream->peutEmettre());
        // A working link is not enough: the topic of the open conversation must also be subscribed
        // at the service before a test publishes on it.
        if (selection)
            QTRY_VERIFY(watching(*selection));
    }

    bool watching(const QString &channelId) const
    {
        // Built the way the service names the topic: "c1" gives "/topic/channel.c1". The
        // comparison is exact, so a subscription to "/topic/channel.c1.typing" does not count.
        const QByteArray topic = "/topic/channel." + channelId.toUtf8();
        // Asks the service's end of the link, which shows what has really arrived there and not
        // what the client believes it has sent.
        const auto subscriptions = rig->service.realtime()->subscriptions();
        return std::any_of(subscriptions.cbegin(), subscriptions.cend(),
            [&](const Subscription &s) { return s.destination == topic; });
    }

    // The rows on screen, those of the selected conversation. Comparing them with stored() shows
    // whether model and store agree.
    QList<ChatMessage> shown() const { return cubit->messageModel()->rows(); }
    // Reads the holder's store by conversation id, whatever is selected, so it also serves for
    // conversations that are not open.
    QList<ChatMessage> stored(const QString &c = QStringLiteral("c1")) const
    {
        return cubit->store()->messagesOf(c).toList();
    }

    // Bo's answer as the service gives it, so live events come from the service's own paths.
    template<typename T>
    T asBo(QCoro::Task<T> task)
    {
        // Only runs the task to its end: who acts is decided by the repository that made the task,
        // so callers must build it from Bo's.
        return await(std::move(task));
    }

private slots:
    void init()
    {
        // The store is shared by the whole process. A fresh one keeps the hidden conversations,
        // messages and drafts of one test from showing in the next, and it has to be in place
        // before a holder is made.
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        rig = std::make_unique<ChatRig>();
        // With 300 ms, an answer held back 200 or 250 ms still reaches Ada. A longer delay in a
        // test would turn a late answer into a failed request.
        ada = rig->member(QStringLiteral("u-ada"), 300ms);
        bo = rig->member(QStringLiteral("u-bo"));
        // Assigned in place, so the object keeps its address while its list of waits starts empty.
        // The test that expects exactly 3 waits depends on that.
        clock = FakeClock();
        queue = std::make_unique<SendQueue>(ada->repository.get());
        // Replaces the queue's real pauses between attempts, so a send that is tried several times
        // takes almost no time and leaves a record of the pauses asked for.
        queue->setWait(clock.wait());
        ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        // Every test finds these two messages in "c1". This is why the tests look at mid(2) for
        // what they added themselves, and expect 3 messages at the service after one send.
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
        // The order matters from here on: first the testers, which point at the holder's models,
        // then the holder, which points at the queue, then the queue, which points at Ada's
        // repository.
        testers.clear();
        cubit.reset();
        queue.reset();
        // Requests of the holder may still be on their way: their clients stay until the end.
        test::retire(std::move(ada));
        // Retiring a member also disposes of the live stream, so a member kept until the end of
        // the process does not go on reconnecting.
        test::retire(std::move(bo));
        // The service goes last. The retired clients can outlive it because their directory holds
        // a copy of the people and not a reference into the service.
        rig.reset();
    }

    void loadsAndSelects()
    {
        open();
        const ChatState &state = cubit->state();
        QCOMPARE(state.status, ChatStatus::Ready);
        // Ada is a member of c1, c2 and c3, so all three channels of the rig are listed.
        QCOMPARE(state.conversations.size(), 3);
        QCOMPARE(state.selectedId, QStringLiteral("c1"));
        // Oldest first, in the order init added them.
        QCOMPARE(texts(shown()), (QStringList{QStringLiteral("welcome"), QStringLiteral("thanks")}));
        QCOMPARE(cubit->conversationModel()->rowCount(), 3);
        // The read cursor follows the last message the service has.
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada"))->lastReadMessageId,
            rig->channel(QStringLiteral("c1")).messages.last().id);
        // Catch-up cursors start empty: the first catch-up asks every conversation from the start.
        QVERIFY(!cubit->resyncCursor(QStringLiteral("c2")).has_value());

        // Selecting moves the live subscription along with the selection.
        cubit->select(QStringLiteral("c2"));
        QTRY_VERIFY(watching(QStringLiteral("c2")));
        // Checked without waiting: by the time the topic of c2 is there, that of c1 must already
        // be gone.
        QVERIFY(!watching(QStringLiteral("c1")));
        // An unknown id clears the selection. Keeping the previous one would leave its messages on
        // screen under a conversation that was not asked for.
        cubit->select(QStringLiteral("nowhere"));
        QVERIFY(!cubit->state().selectedId);
        QCOMPARE(cubit->messageModel()->rowCount(), 0);
    }

    void loadFailureKeepsTheList()
    {
        open();
        // One scripted answer serves one request: the next load fails, and the one after it gets
        // the service's real list.
        rig->service.script("GET", QStringLiteral("/api/v1/channels"),
            {Reply::failure(500, QStringLiteral("boom"), QStringLiteral("Service down"))});
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Service down"));
        // The list loaded before stays on screen beside the failure message.
        QCOMPARE(cubit->state().conversations.size(), 3);
        // A load that succeeds takes the failure away again.
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Ready);
    }

    // Whichever of the live echo and the service's answer comes first replaces the optimistic copy;
    // the other finds its message in place. One message either way, never two.
    // The rail shows a preview's first line, and no more of a very long one than a row can show.
    void aRailRowShowsThePreviewsFirstLine_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("shown");
        // 250 characters, longer than the 200 a row keeps.
        const QString longLine = QString(250, u'a');
        QTest::newRow("one short line") << u"You: hi"_s << u"You: hi"_s;
        QTest::newRow("several lines") << u"First line\nsecond line"_s << u"First line"_s;
        // The carriage return must go as well as the line feed, or it would stay at the end of the
        // first line.
        QTest::newRow("carriage return") << u"First\r\nsecond"_s << u"First"_s;
        // U+2028 is Unicode's line separator. It breaks a line just as a line feed does, although
        // it is not one of the ASCII line ends.
        QTest::newRow("line separator") << u"First\u2028second"_s << u"First"_s;
        QTest::newRow("a long line") << longLine << longLine.left(200);
        // The emoji takes two UTF-16 units, at positions 199 and 200. A plain cut after 200 units
        // would keep the first half alone, which is not valid text, so the cut moves back to 199.
        QTest::newRow("a long line, a pair across the cut")
            << QString(199, u'a') + u"😀"_s + longLine << QString(199, u'a');
        QTest::newRow("empty") << QString() << QString();
    }

    void aRailRowShowsThePreviewsFirstLine()
    {
        QFETCH(QString, preview);
        QFETCH(QString, shown);
        // The function is called directly, without a holder or a model, so each row checks the
        // text rule alone.
        QCOMPARE(previewLine(preview), shown);
    }

    void echoAndAnswerInEitherOrder_data()
    {
        QTest::addColumn<QString>("order");
        // An empty order means that nothing is held back. Either arrival may then win, and the
        // order itself is not checked.
        QTest::newRow("at once") << QString();
        QTest::newRow("answer first") << QStringLiteral("answer");
        QTest::newRow("echo first") << QStringLiteral("echo");
    }

    void echoAndAnswerInEitherOrder()
    {
        QFETCH(QString, order);
        open();
        QStringList arrivals;
        // Records arrivals as they happen. The test needs the real order, to be sure that the
        // delays below gave the case the row is named after.
        connect(ada->stream.get(), &VeskEventStream::events, this, [&](const VeskEvent &event) {
            if (event.type == VeskEventType::messageCreated)
                arrivals.append(QStringLiteral("echo"));
        });
        // An outcome from the queue means that the service's answer to the send has been dealt
        // with.
        connect(queue.get(), &SendQueue::outcomes, this, [&](const SendOutcome &) { arrivals.append("answer"); });
        // The echo is held back 300 ms while the answer goes out at once, so the answer is first.
        if (order == QLatin1String("answer"))
            rig->chat->echoDelay = 300ms;
        // The send is carried out first, which stores the message and lets its echo go, and only
        // the answer waits. The 200 ms stay below Ada's 300 ms time-out, so the request does not
        // fail and is not tried again.
        if (order == QLatin1String("echo"))
            rig->chat->sendInterceptor
                = [](const Request &, const std::function<Reply()> &send) { return send().after(200ms); };
        // The spaces around the text are there to be removed: from here on the message is looked
        // up as "hello there".
        cubit->send(QStringLiteral("  hello there  "));
        // Shown at once, pending, with my name and the conversation's preview.
        const std::optional<ChatMessage> local = byText(shown(), QStringLiteral("hello there"));
        QVERIFY(local);
        // Read straight after send() with no wait in between, so the copy has to be shown before
        // any request is answered.
        QCOMPARE(local->delivery, MessageDelivery::pending);
        QVERIFY(local->author.isMe);
        // Until the service gives an id, the message carries its client id, which begins with the
        // conversation's id.
        QVERIFY(local->id.startsWith(QStringLiteral("c1-")));
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("You: hello there"));

        // The echo comes twice (the conversation's topic and my queue); the first arrival counts.
        QTRY_VERIFY(arrivals.contains(QStringLiteral("echo")) && arrivals.contains(QStringLiteral("answer")));
        // Confirms that the delay worked: without this, a row could pass while testing the other
        // order.
        if (!order.isEmpty())
            QCOMPARE(arrivals.first(), order);
        // The id the service gave. The optimistic copy must take it over, since later edits, pins
        // and deletions name the message by it.
        const QString serviceId = rig->channel(QStringLiteral("c1")).messages.last().id;
        QTRY_VERIFY(byText(shown(), QStringLiteral("hello there"))->id == serviceId);
        // Counted in the store and in the model, because a duplicate could appear in one and not
        // in the other.
        QCOMPARE(countOf(stored(), QStringLiteral("hello there")), 1);
        QCOMPARE(countOf(shown(), QStringLiteral("hello there")), 1);
        QCOMPARE(byText(shown(), QStringLiteral("hello there"))->delivery, MessageDelivery::sent);
        // The two messages of the history and this one: the service did not store the send twice.
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.size(), 3);
        // The local id was sent along as the client id. This is the value the echo and the answer
        // have in common with the optimistic copy.
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.last().clientId, local->id);
        rig->chat->sendInterceptor = nullptr;
    }

    void twoSendsKeepTheirOrderAndIdentity()
    {
        open();
        cubit->send(QStringLiteral("one"));
        // The level 1 reaches the service as "IMPORTANT", checked below. Bo is passed as a person
        // mentioned, to show that this list is not sent.
        cubit->send(QStringLiteral("two"), {}, 1, {QStringLiteral("u-bo")});
        // Two history messages and two sends. Waiting at the service makes sure both have arrived
        // before their order is read.
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).messages.size(), 4);
        const ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        QCOMPARE(c1.messages.at(2).body, QStringLiteral("one"));
        QCOMPARE(c1.messages.at(3).body, QStringLiteral("two"));
        // The two sends follow each other closely, so an id made from the time alone could come
        // out the same. Equal ids would make two messages look like one.
        QVERIFY(c1.messages.at(2).clientId != c1.messages.at(3).clientId);
        QCOMPARE(c1.messages.at(3).deliveryLevel, QStringLiteral("IMPORTANT"));
        // The people mentioned are not passed on beside the text.
        const QJsonObject body = rig->service.requestsTo("POST", kSend).last().json().toObject();
        QVERIFY(!body.contains(QStringLiteral("mentionedUserIds")));
        QTRY_VERIFY(std::all_of(shown().cbegin(), shown().cend(),
            [](const ChatMessage &m) { return m.delivery == MessageDelivery::sent; }));
        // The history takes the first two rows, so the sends are compared from the third on.
        QCOMPARE(texts(shown()).mid(2), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }

    // A reload whose page the service cut before a message arrived (a colleague's, or one of mine
    // whose answer came first) keeps that message: answers come in any order.
    void aReloadKeepsWhatArrivedWhileItsPageWasOnItsWay()
    {
        open();
        const QString pages = QStringLiteral("/api/v1/channels/:c/messages");
        // The page is copied now, while it holds the two history messages, so what arrives later
        // is missing from it even though it is answered later.
        QJsonArray cut;
        for (const ChatMessageRecord &message : rig->channel(QStringLiteral("c1")).messages)
            cut.append(rig->chat->messageJson(message));
        // Held back 250 ms, below Ada's time-out of 300 ms: late enough for two messages to arrive
        // in the meantime, early enough to be accepted.
        rig->service.script("GET", pages, {Reply::json(QJsonObject{{QStringLiteral("messages"), cut}}).after(250ms)});
        // Late, but within Ada's receive time-out.
        const qsizetype asked = rig->service.requestsTo("GET", pages).size();
        QCoro::Task<> reload = cubit->load();
        // Waits until the service has the request. If the messages were sent before that, the page
        // would not be on its way and the test would check nothing.
        QTRY_VERIFY(rig->service.requestsTo("GET", pages).size() > asked);

        // Arrives as a live event, from a colleague.
        asBo(bo->repository->sendMessage(QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt,
            QStringLiteral("from Bo meanwhile")));
        // Arrives through the send queue. Its copy changes from a client id to the service's id
        // while the page is on its way.
        cubit->send(QStringLiteral("mine meanwhile"));
        QTRY_VERIFY(byText(shown(), QStringLiteral("from Bo meanwhile")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("mine meanwhile"))->delivery, MessageDelivery::sent);
        // Taken just before the old page comes in. The order counts too: the reload must neither
        // drop these rows nor move them.
        const QStringList before = texts(shown());

        await(std::move(reload));
        // One page request in all, so the messages were kept and not fetched again by a second
        // load.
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
        // saysComing is expected for a conversation without messages yet. When some are already
        // shown, as in "c1", they stay up and no sign of loading replaces them.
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
        // The 400 and the empty page are both held back the same way, so the sign is watched in
        // the success case and in the failure case.
        const Reply late = fails ? Reply::failure(400, QStringLiteral("bad"), QStringLiteral("Messages unavailable"))
                                 : Reply::json(QJsonObject{{QStringLiteral("messages"), QJsonArray()}});
        // The reply is copied, because the constant itself cannot be changed to carry the delay.
        rig->service.script("GET", pages, {Reply(late).after(250ms)});
        cubit->select(conversation);
        const qsizetype asked = rig->service.requestsTo("GET", pages).size();
        QCoro::Task<> load = cubit->loadThread(conversation);
        // The request has reached the service and its answer is still held back, so the flag below
        // is read while the load is under way.
        QTRY_VERIFY(rig->service.requestsTo("GET", pages).size() > asked);
        QCOMPARE(cubit->state().selectedLoading(), saysComing);
        // Only the open conversation says so.
        cubit->select(conversation == QStringLiteral("c1") ? QStringLiteral("c2") : QStringLiteral("c1"));
        QVERIFY(!cubit->state().selectedLoading());
        cubit->select(conversation);
        // Coming back shows the sign again: loading is kept for each conversation, and the state
        // reads it for the selected one.
        QCOMPARE(cubit->state().selectedLoading(), saysComing);

        await(std::move(load));
        QVERIFY(!cubit->state().selectedLoading());
        // Emptied after a refusal too. An entry left behind would show the conversation as loading
        // for good.
        QVERIFY(cubit->state().firstPageLoading.isEmpty());
        QCOMPARE(cubit->state().status, fails ? ChatStatus::Failed : ChatStatus::Ready);
    }

    void failedSends_data()
    {
        QTest::addColumn<bool>("muted");
        // The two rows end with the same failed message but differ in what else is shown: a
        // refusal that concerns the member blocks writing, while a failing service is reported for
        // the whole page.
        QTest::newRow("muted by a moderator: write block, no banner") << true;
        QTest::newRow("service failing: banner, then resent") << false;
    }

    void failedSends()
    {
        QFETCH(bool, muted);
        open();
        // Muted for the next 600 seconds, so the block cannot run out during the test. The other
        // case scripts four answers of 503: the first attempt and the three that follow it.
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
            // The block is kept under the conversation's id. selectedWriteBlock gives the one of
            // the open conversation as a number, with -1 for none.
            QCOMPARE(cubit->state().writeBlocks.value(QStringLiteral("c1")), ChatWriteBlock::Muted);
            QCOMPARE(cubit->state().selectedWriteBlock(), int(ChatWriteBlock::Muted));
            // Still Ready: a mute is not a failure of the service, so the page shows no failure.
            QCOMPARE(cubit->state().status, ChatStatus::Ready);
            return;
        }
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Service unavailable"));
        // Four attempts have three pauses between them. The fake clock recorded them without
        // really waiting.
        QCOMPARE(clock.waits.size(), 3);
        // A message that failed keeps its client id as its id, and resending needs exactly that.
        const QString clientId = byText(shown(), QStringLiteral("will it go"))->id;
        // The four scripted answers are used up, so the resend reaches the real service.
        cubit->resendMessage(clientId);
        // Pending again at once, before any answer, so the member sees that the retry has started.
        QCOMPARE(byText(shown(), QStringLiteral("will it go"))->delivery, MessageDelivery::pending);
        QTRY_COMPARE(byText(shown(), QStringLiteral("will it go"))->delivery, MessageDelivery::sent);
        // The same client id is used again, so the resend is the same message and not a new one.
        QCOMPARE(rig->channel(QStringLiteral("c1")).messages.last().clientId, clientId);
        QCOMPARE(countOf(stored(), QStringLiteral("will it go")), 1);
    }

    void readCursorSkipsPendingCopies()
    {
        open();
        // The given send function is not called, so the service does not store "slow" and its last
        // message stays "thanks".
        rig->chat->sendInterceptor = [](const Request &, const std::function<Reply()> &) {
            return Reply::failure(503).after(200ms); // past the receive time-out: stays pending a while
        };
        cubit->send(QStringLiteral("slow"));
        // Forgets the cursor sent at the opening. The one awaited below must come from selecting
        // the conversation again.
        rig->service.clearRequests();
        // Leaving and coming back makes the holder report the read position again, this time with
        // a pending copy as the last row.
        cubit->select(QStringLiteral("c2"));
        cubit->select(QStringLiteral("c1"));
        QTRY_VERIFY(!rig->service.requestsTo("PUT", QStringLiteral("/api/v1/channels/:c/read-cursor")).isEmpty());
        const Request cursor = rig->service.requestsTo("PUT", QStringLiteral("/api/v1/channels/:c/read-cursor")).last();
        // The pending copy has an id that only this client knows. The cursor has to name the last
        // message the service has, here "thanks".
        QCOMPARE(cursor.json().toObject().value(QStringLiteral("lastReadMessageId")).toString(),
            rig->channel(QStringLiteral("c1")).messages.last().id);
        rig->chat->sendInterceptor = nullptr;
    }

    void optimisticChangesAndRollbacks()
    {
        open();
        // Ids are taken once at the start, because the rows change and one of them disappears
        // further down.
        const QString welcome = byText(shown(), QStringLiteral("welcome"))->id;
        const QString thanks = byText(shown(), QStringLiteral("thanks"))->id;

        // The pin shows before the service answers; the wait that follows checks that it was
        // really stored there under Ada's name.
        cubit->togglePinnedMessage(welcome);
        QCOMPARE(cubit->pinnedModel()->rowCount(), 1);
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).message(welcome)->pinnedBy, QStringLiteral("u-ada"));

        // Only this one bookmark request fails, which is enough to see the change made and then
        // taken back.
        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/bookmark"),
            {Reply::failure(500, QStringLiteral("x"), QStringLiteral("Could not save"))});
        cubit->toggleSavedMessage(thanks);
        QVERIFY(byText(shown(), QStringLiteral("thanks"))->saved);
        // Saving is recorded in two places, on the message and in the store's own record. Both
        // must be set, and further down both must be undone.
        QVERIFY(cubit->store()->isSaved(thanks));
        // The failure status is the sign that the refusal has arrived, so the rollback can be
        // checked right after it without another wait.
        QTRY_COMPARE(cubit->state().status, ChatStatus::Failed);
        QVERIFY(!byText(shown(), QStringLiteral("thanks"))->saved);
        QVERIFY(!cubit->store()->isSaved(thanks));
        QCOMPARE(cubit->state().failureMessage, QStringLiteral("Could not save"));

        // The service no longer has it: deleted all the same, no failure shown.
        await(cubit->load());
        rig->service.script("DELETE", QStringLiteral("/api/v1/messages/:m"), {Reply::failure(404)});
        // Emitted with the request's path when the service's answer is due. The path of the
        // deletion ends with the message id, which is how it is recognised below.
        QSignalSpy answers(&rig->service, &StandInService::answerDue);
        cubit->deleteMessage(thanks);
        // Removed at once, before the 404 comes back.
        QVERIFY(!byText(shown(), QStringLiteral("thanks")));
        QTRY_VERIFY(std::any_of(answers.cbegin(), answers.cend(),
            [&](const QList<QVariant> &a) { return a.first().toString().endsWith(thanks); }));
        await(cubit->setReminder(welcome, QDateTime::currentDateTimeUtc().addSecs(3600))); // a witness round trip
        // Nothing visible marks the arrival of a 404 that is ignored. The reminder's round trip
        // gives it time to be handled, so Ready and the missing row mean something here.
        QCOMPARE(cubit->state().status, ChatStatus::Ready);
        QVERIFY(!byText(shown(), QStringLiteral("thanks")));

        // Text of blanks only and text equal to the present one are no edits, so no PATCH may go
        // out for either.
        cubit->editMessage(welcome, QStringLiteral("   "));
        cubit->editMessage(welcome, QStringLiteral("welcome"));
        QVERIFY(rig->service.requestsTo("PATCH", QStringLiteral("/api/v1/messages/:m")).isEmpty());

        // A refused reaction is undone on the message as it is by then.
        rig->service.script("POST", QStringLiteral("/api/v1/messages/:m/reactions"), {Reply::failure(500)});
        // The reaction counts as 1 and as mine before the service has answered.
        cubit->addReaction(welcome, QStringLiteral("👍"));
        QCOMPARE(
            byText(shown(), QStringLiteral("welcome"))->reactions, (QList<Reaction>{{QStringLiteral("👍"), 1, true}}));
        QTRY_VERIFY(byText(shown(), QStringLiteral("welcome"))->reactions.isEmpty());
        // The pin set earlier is still there: the undo takes back the reaction alone and does not
        // put an older copy of the message in place.
        QVERIFY(byText(shown(), QStringLiteral("welcome"))->pinned);
    }

    void railOperations()
    {
        open();
        // Hiding the open conversation also closes it, so no messages stay on screen for a row
        // that has gone to the hidden section.
        cubit->hide(QStringLiteral("c1"));
        QVERIFY(!cubit->state().selectedId);
        QCOMPARE(cubit->state().hidden().size(), 1);
        // The hidden section comes after the others, so the row is the last one.
        QCOMPARE(cubit->conversationModel()->rows().last().section, QStringLiteral("hidden"));
        await(cubit->load()); // hiding is local and survives a reload
        QCOMPARE(cubit->state().hidden().size(), 1);
        cubit->unhide(QStringLiteral("c1"));
        QVERIFY(cubit->state().hidden().isEmpty());

        // The pinned section comes first, so the row goes to the top at once. The wait after it
        // checks that the service keeps the pin as a favourite.
        cubit->togglePinned(QStringLiteral("c2"));
        QCOMPARE(cubit->conversationModel()->rows().first().conversation.id, QStringLiteral("c2"));
        QTRY_VERIFY(rig->channel(QStringLiteral("c2")).member(QStringLiteral("u-ada"))->favorite);

        // Finds the channel named "general": the blanks around the words, the capitals and the
        // accents are all ignored.
        cubit->search(QStringLiteral("  GÉNÉRAL "));
        QCOMPARE(cubit->conversationModel()->rowCount(), 1);
        cubit->search(QString());
        // c2 and c3 are the one-to-one conversations, hence two rows. The search was emptied
        // first, so that only the scope is tested.
        cubit->setScope(int(ChatFilterScope::Direct));
        QCOMPARE(cubit->conversationModel()->rowCount(), 2);
        cubit->setScope(int(ChatFilterScope::All));

        await(cubit->leave(QStringLiteral("c2"))); // one-to-one: cannot be left
        QVERIFY(cubit->store()->find(QStringLiteral("c2")));
        // A group can be left. It goes from the store and, as checked last, Ada is no longer a
        // member at the service.
        await(cubit->leave(QStringLiteral("c1")));
        QVERIFY(!cubit->store()->find(QStringLiteral("c1")));
        QVERIFY(!rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada")));
    }

    // A new one-to-one chat with someone Ada already talks to: the service answers their
    // conversation, which is listed once and keeps its messages.
    void newChatWithAnExistingPartnerReusesTheirConversation()
    {
        // c2 needs a message of its own, or nothing would show whether its messages were kept.
        ChatMessageRecord hello;
        hello.authorId = QStringLiteral("u-bo");
        hello.body = QStringLiteral("hello");
        rig->chat->addHistory(rig->channel(QStringLiteral("c2")), hello);
        open();
        // Loads c2 while c1 stays selected, so the message is looked for in the store and not in
        // the rows shown.
        await(cubit->loadThread(QStringLiteral("c2")));
        QCOMPARE(stored(QStringLiteral("c2")).size(), 1);

        // Answers with the id of the conversation to open, here the one the two already share.
        const std::optional<QString> id
            = await(cubit->createConversation({Person{QStringLiteral("u-bo"), QStringLiteral("Bo")}}));
        QCOMPARE(id, std::optional<QString>(QStringLiteral("c2")));
        // Still three: adding the service's answer without looking for its id in the list would
        // give four.
        QCOMPARE(cubit->state().conversations.size(), 3);
        QCOMPARE(cubit->conversationModel()->rowCount(), 3);
        QCOMPARE(stored(QStringLiteral("c2")).size(), 1);
    }

    // Bo acts through the service; Ada's holder follows over her live link.
    void liveEventsFromAnotherMember()
    {
        open();
        // The message is followed by its id, because its text is changed below.
        const QString welcome = byText(shown(), QStringLiteral("welcome"))->id;

        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("in the open one")));
        QTRY_VERIFY(byText(shown(), QStringLiteral("in the open one")));
        // A message that arrives in the open conversation is read as it comes, so it does not mark
        // it unread.
        QVERIFY(!conversation(cubit->state(), QStringLiteral("c1"))->unread);

        // c2 is not open, so the same kind of event marks it unread, changes its preview and
        // raises the badge.
        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("psst")));
        QTRY_VERIFY(conversation(cubit->state(), QStringLiteral("c2"))->unread);
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("psst"));
        // Only c2 is unread: the message in the open conversation added nothing.
        QCOMPARE(cubit->store()->unreadBadgeCount(), 1);

        asBo(bo->repository->editMessage(welcome, QStringLiteral("welcome, all")));
        QTRY_VERIFY(byText(shown(), QStringLiteral("welcome, all")));
        QVERIFY(byText(shown(), QStringLiteral("welcome, all"))->edited);
        // An edit of an old message is no news: the preview stays on the last message.
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("in the open one"));

        // Bo's reaction counts 1 and is not marked as mine.
        asBo(bo->repository->addReaction(welcome, QStringLiteral("🎉")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 1, false}}));
        // The same emoji from Ada joins Bo's entry: the count goes from 1 to 2 and the entry
        // becomes mine.
        cubit->addReaction(welcome, QStringLiteral("🎉"));
        QCOMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 2, true}}));
        // My own reaction's echo is not counted again; Bo's pin is the witness that it came.
        asBo(bo->repository->pinMessage(welcome));
        QTRY_COMPARE(cubit->pinnedModel()->rowCount(), 1);
        QCOMPARE(byText(shown(), QStringLiteral("welcome, all"))->reactions,
            (QList<Reaction>{{QStringLiteral("🎉"), 2, true}}));

        // Bo deletes the pinned message, so it has to leave both the messages and the list of
        // pinned ones.
        asBo(bo->repository->deleteMessage(welcome));
        QTRY_VERIFY(!byText(shown(), QStringLiteral("welcome, all")));
        QCOMPARE(cubit->pinnedModel()->rowCount(), 0);

        // Someone typing in the open conversation is shown for a while, never me. Bo's typing
        // goes over Bo's own link and the service hands it on.
        cubit->setTimings({200ms, 2000ms, 2000ms});
        // Pushed by hand under Ada's own id. If it were taken into account, the list compared
        // below would hold "u-ada" as well.
        rig->service.realtime()->push("/topic/channel.c1.typing", "{\"userId\":\"u-ada\",\"isTyping\":true}");
        bo->stream->connect();
        // Refused as long as Bo's link is not up, so the call is repeated until it is accepted.
        QTRY_VERIFY(bo->stream->signalerSaisie(QStringLiteral("c1")));
        QTRY_COMPARE(cubit->state().typingList(), QStringList{QStringLiteral("u-bo")});
        // No event says that Bo has stopped: the entry goes by itself when its time is over, so a
        // lost stop event cannot leave it there for good.
        QTRY_VERIFY(cubit->state().typing.isEmpty());

        // Bo leaves: the members are read again; Ada is removed: the conversation goes.
        rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("PARTICIPANT_LEFT"),
            QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-ada")}});
        // The event names Ada herself, so the whole conversation is removed and not just one of
        // its participants.
        QTRY_VERIFY(!cubit->store()->find(QStringLiteral("c1")));
        QVERIFY(!cubit->state().selectedId);
    }

    // Changes to conversations, made through the service by Ada elsewhere, by Bo, or by the
    // service itself, reach the rail.
    void conversationEvents_data()
    {
        // The name of the row is also its data, and the test picks its branch by it. A name
        // without a branch of its own falls to the last one, that of "someone joined".
        QTest::addColumn<QString>("what");
        for (const char *what : {"muted elsewhere", "favourite elsewhere", "created by Bo", "made read-only",
                 "history cleared", "deleted", "someone joined"})
            QTest::newRow(what) << QString::fromLatin1(what);
    }

    void conversationEvents()
    {
        QFETCH(QString, what);
        open();
        // Reads the state anew at each call, so the waiting macros see the changes.
        const auto rail = [this](const QString &id) { return conversation(cubit->state(), id); };
        if (what == QLatin1String("muted elsewhere")) {
            // Made through Ada's repository and not through the holder, as if from another device
            // of hers. The holder has made no change of its own and must follow the event.
            await(ada->repository->setConversationMuted(QStringLiteral("c2"), true));
            QTRY_VERIFY(rail(QStringLiteral("c2"))->muted);
        } else if (what == QLatin1String("favourite elsewhere")) {
            await(ada->repository->setConversationFavorite(QStringLiteral("c3"), true));
            QTRY_VERIFY(rail(QStringLiteral("c3"))->pinned);
            // A favourite at the service is a pinned row in the rail, and pinned rows come first.
            QCOMPARE(cubit->conversationModel()->rows().first().section, QStringLiteral("pinned"));
        } else if (what == QLatin1String("created by Bo")) {
            // Bo creates the group with Ada in it. She gets a conversation she did not ask for, a
            // fourth row beside the three of the rig.
            const Conversation made = await(bo->repository->createChannel(
                ConversationKind::Group, {QStringLiteral("u-ada")}, QStringLiteral("plans")));
            QTRY_VERIFY(rail(made.id));
            QCOMPARE(cubit->conversationModel()->rowCount(), 4);
        } else if (what == QLatin1String("made read-only")) {
            rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada"))->role = QStringLiteral("MEMBER");
            // The record is changed before the event is published, because the holder may read the
            // conversation again as soon as the event arrives.
            rig->channel(QStringLiteral("c1")).readOnly = true;
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("read_only")}});
            QTRY_COMPARE(cubit->state().selectedWriteBlock(), int(ChatWriteBlock::ReadOnly));
            rig->channel(QStringLiteral("c1")).readOnly = false;
            // The change is named "read_only" this time too, although the flag now goes back to
            // false: the event's name for it must not be taken as the new value.
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("read_only")}});
            // -1 means that nothing keeps the member from writing in the open conversation.
            QTRY_COMPARE(cubit->state().selectedWriteBlock(), -1);
        } else if (what == QLatin1String("history cleared")) {
            // Emptied at the service first, so a page read again after the event is empty as well.
            rig->channel(QStringLiteral("c1")).messages.clear();
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_UPDATED"),
                QJsonObject{{QStringLiteral("change"), QStringLiteral("history_cleared")}});
            QTRY_COMPARE(cubit->messageModel()->rowCount(), 0);
        } else if (what == QLatin1String("deleted")) {
            rig->chat->publish(rig->channel(QStringLiteral("c1")), QStringLiteral("CONVERSATION_DELETED"), {});
            QTRY_VERIFY(!rail(QStringLiteral("c1")));
            // The open conversation was deleted, so the selection must not go on naming it.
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
        // Only notes the text: the save waits for a timer.
        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("half a thought"));
        // Closing does not wait for the timer: text still waiting is sent now, or it would be lost
        // with the holder.
        cubit->close();
        // Each member's draft is kept as a pair of text and time, hence "first".
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first,
            QStringLiteral("half a thought"));
    }

    // Text typed in a conversation the member leaves before the draft's timer is its draft at once:
    // saved, and shown again on coming back without asking the service; erased text stays erased.
    void aDraftLeftBeforeItsTimerIsKept()
    {
        open();
        ChatCubit::Timings timings;
        // Far longer than the test lasts, so a draft that reaches the service was sent because the
        // conversation was left and not by the timer.
        timings.draftSave = 60s;
        cubit->setTimings(timings);
        const QString drafts = QStringLiteral("/api/v1/channels/:c/draft");
        // Reads the draft at the service. Within this test the name hides the fixture's stored().
        const auto stored
            = [&] { return rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first; };
        // Counts the requests for c1 alone, since selecting c2 asks for the draft of c2 and would
        // spoil the comparison.
        const auto askedForC1 = [&] {
            const QList<Request> asked = rig->service.requestsTo("GET", drafts);
            return std::count_if(asked.cbegin(), asked.cend(),
                [](const Request &r) { return r.params.value(QStringLiteral("c")) == QLatin1String("c1"); });
        };

        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("first words"));
        cubit->select(QStringLiteral("c2"));
        QTRY_COMPARE(stored(), QStringLiteral("first words"));
        // Taken once c1 has been left. Both returns to it below must leave this number as it is.
        const auto asked = askedForC1();
        cubit->select(QStringLiteral("c1"));
        // Compared at once, without waiting: the text has to come from what the holder remembers.
        QCOMPARE(cubit->state().selectedDraft(), QStringLiteral("first words"));

        // Erasing is a change like any other. It must be noted as empty text, or the earlier
        // "first words" would come back.
        cubit->noterBrouillon(QStringLiteral("c1"), QString());
        cubit->select(QStringLiteral("c2"));
        // An empty draft is removed at the service and not stored as empty text.
        QTRY_VERIFY(!rig->channel(QStringLiteral("c1")).drafts.contains(QStringLiteral("u-ada")));
        cubit->select(QStringLiteral("c1"));
        QCOMPARE(cubit->state().selectedDraft(), QString());
        QCOMPARE(askedForC1(), asked);
    }

    // A draft saved by its timer replaces the one received at the opening: coming back shows the
    // newer text, not the draft the service had before.
    void aSavedDraftReplacesTheOneReceived()
    {
        // Put in place before the opening, so the holder receives "old" as the draft of the
        // service.
        rig->channel(QStringLiteral("c1"))
            .drafts.insert(QStringLiteral("u-ada"), {QStringLiteral("old"), QDateTime::currentDateTimeUtc()});
        open();
        QTRY_COMPARE(cubit->state().selectedDraft(), QStringLiteral("old"));
        ChatCubit::Timings timings;
        // Short, so that this time the timer does the saving while the conversation stays open.
        timings.draftSave = 10ms;
        cubit->setTimings(timings);
        cubit->noterBrouillon(QStringLiteral("c1"), QStringLiteral("old and new"));
        // Waits until the save has arrived before leaving, so that leaving has nothing more to
        // save and the case stays apart from the previous test.
        QTRY_COMPARE(rig->channel(QStringLiteral("c1")).drafts.value(QStringLiteral("u-ada")).first,
            QStringLiteral("old and new"));
        cubit->select(QStringLiteral("c2"));
        cubit->select(QStringLiteral("c1"));
        // Still showing "old" here would mean that saving left the remembered draft unchanged.
        QCOMPARE(cubit->state().selectedDraft(), QStringLiteral("old and new"));
    }

    // A break while a catch-up runs is not lost: another catch-up follows, from where the first
    // one left the cursors.
    void aBreakDuringACatchUpIsCaughtUpAfterIt()
    {
        open();
        rig->chat->echoDelay = 60s; // nothing arrives live: only the catch-ups bring it
        // Gives the catch-up something to bring, and moves the position of c1 forward at the
        // service.
        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("first")));
        rig->service.clearRequests();
        // The signal that the link is back is emitted by hand. This places the two breaks exactly,
        // without really dropping the connection.
        emit ada->stream->reprises();
        // The catch-up starts within the signal itself, so the second break surely falls inside
        // it.
        QVERIFY(cubit->resyncRunning());
        emit ada->stream->reprises(); // while the first one waits for its answer
        QTRY_VERIFY(!cubit->resyncRunning());
        // One would mean that the second break was forgotten.
        QCOMPARE(rig->service.requestsTo("POST", QStringLiteral("/api/v1/vesk/resync")).size(), 2);
        QCOMPARE(countOf(shown(), QStringLiteral("first")), 1);
        // The positions sent by the second catch-up show what the first one left behind.
        const QJsonArray second = rig->service.requestsTo("POST", QStringLiteral("/api/v1/vesk/resync"))
                                      .last()
                                      .json()
                                      .toObject()
                                      .value(QStringLiteral("cursors"))
                                      .toArray();
        const auto c1 = std::find_if(second.cbegin(), second.cend(),
            [](const QJsonValue &v) { return v.toObject().value(QStringLiteral("channelId")) == QLatin1String("c1"); });
        QVERIFY(c1 != second.cend());
        // The first catch-up brought c1 up to the service's present position, so the second asks
        // from there and does not bring "first" again.
        QCOMPARE(c1->toObject().value(QStringLiteral("afterSeq")).toInteger(), rig->channel(QStringLiteral("c1")).seq);
        rig->chat->echoDelay = 0ms;
    }

    // The container makes holders over the process's store, link and queue; the header's badge
    // follows them; a sign-out empties the queue and gives the next member a fresh store.
    void theContainerWiresHoldersAndSignOutEndsTheMembersSends()
    {
        // Has a service of its own: the one made by init is not used here. The members are
        // therefore "ada" and "bo", not "u-ada" and "u-bo".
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
        // Starts what belongs to the signed-in member. Opening the session alone is not what the
        // test relies on for the live link awaited below.
        container->demarrerPourLeMembre();

        // Set up before the holder exists, so the changes made by its first load are counted.
        QSignalSpy badge(&container->badgeCounts(), &BadgeCounts::changed);
        // The test object is the parent, yet the holder is deleted by hand below, so that it goes
        // before the end of the test.
        ChatCubit *holder = container->createChatCubit(QStringLiteral("c1"), this);
        await(holder->load());
        QCOMPARE(holder->state().selectedId, QStringLiteral("c1"));
        QVERIFY(!badge.isEmpty());
        // The message posted next is meant to come in live, so the link has to be up first.
        QTRY_VERIFY(container->eventStream().peutEmettre());

        // c2 is not the open conversation, so Bo's message counts as unread and the header shows
        // 1.
        chat.post(*chat.channel(QStringLiteral("c2")), QStringLiteral("bo"), QStringLiteral("hi"));
        QTRY_COMPARE(container->badgeCounts().chat(), 1);

        // A send that keeps failing waits for its next attempt when the member signs out.
        chat.sendInterceptor = [](const Request &, const std::function<Reply()> &) { return Reply::failure(503); };
        holder->send(QStringLiteral("not for the next member"));
        // The first attempt has arrived and is refused, so the send has begun when the member
        // signs out.
        QTRY_COMPARE(containerRig.service.requestsTo("POST", kSend).size(), 1);
        // A send that waits for its next attempt still counts as in flight.
        QCOMPARE(container->sendQueue().inFlight(), 1);
        // Keeps the old store alive. If it were freed, the new one could get the same address and
        // the comparison below would fail for no reason.
        const std::shared_ptr<ChatStore> before = ChatStore::instance();
        await(container->signOut());
        // Nothing is left to try again: the text must not go out after the member has left.
        QCOMPARE(container->sendQueue().inFlight(), 0);
        QVERIFY(ChatStore::instance() != before);
        QCOMPARE(container->badgeCounts().chat(), 0);
        // The holder goes before the container whose queue, link and store it works with.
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
        // Refused before the drop. The stream tries again after a short pause, so in the other
        // order it could be back before the test goes on.
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        // Only one failure is scripted, so the next request for the list gets the real answer.
        rig->service.script("GET", QStringLiteral("/api/v1/channels"),
            {Reply::failure(400, QStringLiteral("bad"), QStringLiteral("Conversations unavailable"))});
        await(cubit->load());
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        // Sent while the link is down. Its preview can only be right once the list or the events
        // have been read again.
        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("while away")));

        realtime->refuseUpgrades(false);
        // The test does not call load() again: Ready shows that the holder did so itself once the
        // link was back.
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
        // A reaction that the holder has before the break. It is the one that must not be counted
        // again afterwards.
        asBo(bo->repository->addReaction(welcome, QStringLiteral("👀")));
        QTRY_COMPARE(byText(shown(), QStringLiteral("welcome"))->reactions.value(0).count, 1);

        // What the holder asked for before the drop (the first connection's catch-up, the open
        // conversation's pages) is answered first: answered after Bo posts, it would rightly
        // bring Bo's message before the link is back.
        QTRY_VERIFY(!cubit->resyncRunning());
        // No request of Ada's is left on its way, so none can bring Bo's messages by a side door.
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        RealtimeEndpoint *realtime = rig->service.realtime();
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        // Losing the link can itself lead to requests, so the same wait is made again before Bo
        // writes.
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        asBo(bo->repository->sendMessage(
            QStringLiteral("c1"), nextClientId(QStringLiteral("c1")), std::nullopt, QStringLiteral("while away")));
        asBo(bo->repository->sendMessage(
            QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt, QStringLiteral("elsewhere")));
        // Confirms that the message did not come another way, so its arrival below is due to the
        // return of the link.
        QVERIFY(!byText(shown(), QStringLiteral("while away")));
        realtime->refuseUpgrades(false);

        QTRY_VERIFY(byText(shown(), QStringLiteral("while away")));
        QTRY_VERIFY(conversation(cubit->state(), QStringLiteral("c2"))->unread);
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("elsewhere"));
        QTRY_VERIFY(!cubit->resyncRunning());
        // Still 1: an event that had been applied before the break is not applied a second time.
        QCOMPARE(byText(shown(), QStringLiteral("welcome"))->reactions.value(0).count, 1);
        QCOMPARE(countOf(shown(), QStringLiteral("while away")), 1);
        // The holder's position equals the service's, so another catch-up would start after
        // everything seen so far.
        QCOMPARE(*cubit->resyncCursor(QStringLiteral("c1")), rig->channel(QStringLiteral("c1")).seq);
    }

    // The link drops while the journal positions could not be learnt; Bo posts in a conversation
    // that is not open. When the link is back the catch-up covers it all the same: the post shows
    // and counts as unread.
    void theCatchUpCoversConversationsWithoutAPosition()
    {
        // Replaced before the opening, so that no request for a position can succeed at any time
        // in this test.
        rig->service.route("GET", QStringLiteral("/api/v1/channels/:c/events/snapshot"),
            [](const Request &) { return Reply::failure(503); });
        open();
        RealtimeEndpoint *realtime = rig->service.realtime();
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        // c2 is not open, so its message has to be covered although nobody is looking at that
        // conversation.
        asBo(bo->repository->sendMessage(QStringLiteral("c2"), nextClientId(QStringLiteral("c2")), std::nullopt,
            QStringLiteral("during the outage")));
        // From here on, only what the return of the link causes is counted.
        rig->service.clearRequests();
        realtime->refuseUpgrades(false);

        QTRY_COMPARE(conversation(cubit->state(), QStringLiteral("c2"))->preview, QStringLiteral("during the outage"));
        QVERIFY(conversation(cubit->state(), QStringLiteral("c2"))->unread);
        QCOMPARE(cubit->store()->unreadBadgeCount(), 1);
        QTRY_VERIFY(!cubit->resyncRunning());
        // Asked once, from the start: no position was asked for conversation by conversation.
        const QList<Request> resyncs = rig->service.requestsTo("POST", QStringLiteral("/api/v1/vesk/resync"));
        // A single request covers all the conversations.
        QCOMPARE(resyncs.size(), 1);
        const QJsonArray cursors = resyncs.first().json().toObject().value(QStringLiteral("cursors")).toArray();
        // One position for each of c1, c2 and c3: those without a known position are sent as 0 and
        // not left out.
        QCOMPARE(cursors.size(), 3);
        for (const QJsonValue &cursor : cursors)
            QCOMPARE(cursor.toObject().value(QStringLiteral("afterSeq")).toInteger(), 0);
        QVERIFY(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/events/snapshot")).isEmpty());
    }

    // Opening the chat area costs the same few requests however many conversations there are.
    void openingTheChatTwiceWithManyConversations()
    {
        QStringList everyone{QStringLiteral("u-ada"), QStringLiteral("u-bo")};
        // The rig already has c1 to c3. The numbers 4 to 300 add 297 more, which makes the 300
        // expected below.
        for (int i = 4; i <= 300; ++i)
            rig->chat->addChannel(
                QStringLiteral("c%1").arg(i), QStringLiteral("PRIVATE"), QStringLiteral("room %1").arg(i), everyone);
        rig->service.clearRequests();
        // No conversation is selected, so the requests counted are those of the list and not those
        // of a conversation's parts.
        open(std::nullopt);
        QCOMPARE(cubit->state().conversations.size(), 300);
        // The testers watch the models of the holder that goes next, so they are removed first, as
        // in cleanup.
        testers.clear();
        cubit.reset();
        open(std::nullopt);
        // A request still on its way may be followed by others, so the count is taken when all is
        // quiet.
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        const QList<Request> sent = rig->service.requests();
        qInfo("Opening the chat twice with 300 conversations: %lld requests", qlonglong(sent.size()));
        QVERIFY(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/events/snapshot")).isEmpty());
        // For both openings together. One request per conversation would make hundreds, so the
        // limit catches any cost that grows with the list.
        QVERIFY(sent.size() <= 10);
    }

    // Opening a conversation from the rail asks for its draft, lobby and members once each.
    void openingAConversationAsksForEachOfItsPartsOnce()
    {
        open(std::nullopt);
        // The requests of the opening must be over before the record is cleared, or their
        // followers would count as part of the selection.
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        rig->service.clearRequests();
        cubit->select(QStringLiteral("c1"));
        // Selecting and loading the messages are two calls here, and both could ask for the same
        // parts. The counts below show that together they ask only once.
        await(cubit->loadThread(QStringLiteral("c1")));
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        // Work put off to the event loop may send more requests, so it is run now and the wait is
        // repeated. A late duplicate is then counted too.
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(ada->client->rawClient().requestsInFlight(), 0);
        QCOMPARE(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/draft")).size(), 1);
        QCOMPARE(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/lobby/waiting")).size(), 1);
        QCOMPARE(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/members")).size(), 1);
        QCOMPARE(rig->service.requestsTo("GET", QStringLiteral("/api/v1/channels/:c/messages")).size(), 1);
        // Ada, Bo and Cy: one answer about the members was enough to fill the list.
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->participants.size(), 3);
    }

    // Whatever rises in the rail rises at once: a message received live, one written here, one
    // brought by a catch-up.
    void aConversationThatJustMovedRisesInItsSection()
    {
        // Opened on c3, so that c1 and c2 are both conversations in the background.
        open(QStringLiteral("c3"));
        // The first row of the model as it is at the moment of the call.
        const auto top = [this] { return railOrder(cubit->conversationModel()).first(); };
        // Bo is in c1 and c2: one of them is not first.
        const QString live = top() == QLatin1String("c1") ? QStringLiteral("c2") : QStringLiteral("c1");
        // The conversation chosen is one that is not first. Otherwise it would already be at the
        // top and the check below would prove nothing.
        asBo(bo->repository->sendMessage(live, nextClientId(live), std::nullopt, QStringLiteral("live")));
        QTRY_COMPARE(top(), live);

        cubit->send(QStringLiteral("written here"));
        // Without waiting: the pending message lifts the row before the service has answered.
        QCOMPARE(top(), QStringLiteral("c3"));

        // The remaining one of c1 and c2. The other two have risen since, so it is not first now.
        const QString caught = live == QLatin1String("c1") ? QStringLiteral("c2") : QStringLiteral("c1");
        RealtimeEndpoint *realtime = rig->service.realtime();
        realtime->refuseUpgrades(true);
        realtime->dropAll();
        QTRY_VERIFY(!ada->stream->peutEmettre());
        // Sent while Ada's link is down, so it comes with the catch-up and not as a live event.
        asBo(bo->repository->sendMessage(caught, nextClientId(caught), std::nullopt, QStringLiteral("caught up")));
        realtime->refuseUpgrades(false);
        QTRY_COMPARE(top(), caught);
        QCOMPARE(conversation(cubit->state(), caught)->preview, QStringLiteral("caught up"));
    }

    // While a later message is still on its way, an earlier one that is delivered keeps its place
    // before it, and the rail previews the last one written.
    void deliveredMessagesKeepTheOrderTheyWereWrittenIn()
    {
        open();
        auto gate = std::make_shared<Completion<>>();
        // Takes the place of the fake clock, which would let the next attempt start at once. The
        // second message stays pending until the gate opens.
        queue->setWait([gate](std::chrono::milliseconds) { return untilOpened(gate); });
        int echoes = 0;
        // The comparison gives true or false, which adds 1 or 0.
        connect(ada->stream.get(), &VeskEventStream::events, this,
            [&](const VeskEvent &event) { echoes += event.type == VeskEventType::messageCreated; });
        int posts = 0;
        // The second POST is the first attempt of "two", and it alone fails. The third, its next
        // attempt, goes through like the first.
        rig->chat->sendInterceptor = [&](const Request &, const std::function<Reply()> &send) {
            return ++posts == 2 ? Reply::failure(503) : send();
        };
        cubit->send(QStringLiteral("one"));
        cubit->send(QStringLiteral("two"));
        QTRY_COMPARE(byText(shown(), QStringLiteral("one"))->delivery, MessageDelivery::sent);
        QTRY_VERIFY(echoes >= 1);
        QTRY_COMPARE(posts, 2);
        // "one" has been delivered and "two" has not. Ordering delivered messages after pending
        // ones would turn them round here.
        QCOMPARE(texts(shown()).mid(2), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(byText(shown(), QStringLiteral("two"))->delivery, MessageDelivery::pending);
        // The preview follows what was written last, not what was delivered last.
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("You: two"));

        // Lets the waiting attempt go. The order and the preview are then checked again with both
        // messages delivered.
        gate->complete();
        QTRY_COMPARE(byText(shown(), QStringLiteral("two"))->delivery, MessageDelivery::sent);
        QTRY_VERIFY(echoes >= 2);
        QCOMPARE(texts(shown()).mid(2), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(conversation(cubit->state(), QStringLiteral("c1"))->preview, QStringLiteral("You: two"));
        // The function refers to the local counter, which ends with this test, so the service must
        // not keep it.
        rig->chat->sendInterceptor = nullptr;
    }

    // The people of the rail show their presence as soon as the link is up, before any
    // conversation is opened and without waiting for the heart-beat.
    void theRailsPeopleShowTheirPresenceOnceTheLinkIsUp()
    {
        rig->service.routeJson("GET", QStringLiteral("/api/v1/presence"),
            QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-bo")},
                {QStringLiteral("status"), QStringLiteral("AWAY")}}});
        RemotePresenceRepository presences(*ada->client, *ada->stream);
        PresenceRegistry registry(presences, ada->stream.get());
        RealtimeEndpoint *realtime = rig->service.realtime();
        // Refused before the holder exists, so the link cannot come up during the load. This is
        // why open(), which waits for the link, is not used here.
        realtime->refuseUpgrades(true);
        ChatCubit::Options options;
        options.eventStream = ada->stream.get();
        options.me = Person{QStringLiteral("u-ada"), QStringLiteral("Ada Test")};
        options.sendQueue = queue.get();
        // The holder only says whose presence it wants; the registry does the watching. The link
        // between them is a reference to a local object.
        options.watchPresence
            = [&registry](QStringList ids) { registry.watch(QSet<QString>(ids.cbegin(), ids.cend())); };
        cubit = std::make_unique<ChatCubit>(QStringLiteral("u-ada"), ada->repository.get(), options);
        await(cubit->load());
        // The list has loaded over plain requests while the link is down, and at this point Bo's
        // presence is still unknown.
        QVERIFY(!registry.connue(QStringLiteral("u-bo")));

        realtime->refuseUpgrades(false);
        QTRY_COMPARE(registry.connue(QStringLiteral("u-bo")), std::optional<PresenceStatus>(PresenceStatus::Away));
        // No conversation has been opened, so Bo is watched because he is in the rail.
        QVERIFY(!cubit->state().selectedId);
        // The holder keeps the function that refers to the registry. The registry ends with this
        // test, so the holder has to go first and not wait for cleanup.
        cubit.reset();
    }

    // Leaving a group needs to say who leaves: with nobody signed in it fails, and the group stays.
    void leavingWithoutAMemberFails()
    {
        open();
        // The repository asks the session for the member's id at each need, so closing the session
        // is enough to leave it without one.
        ada->session.close();
        await(cubit->leave(QStringLiteral("c1")));
        // Kept on screen as well as at the service: the conversation may only go once leaving it
        // has succeeded.
        QVERIFY(cubit->store()->find(QStringLiteral("c1")));
        QCOMPARE(cubit->state().status, ChatStatus::Failed);
        QVERIFY(rig->channel(QStringLiteral("c1")).member(QStringLiteral("u-ada")));
    }

    // A send is settled whatever happens to its page: the answer comes after the member left the
    // chat page, and the page opened next shows the message once, sent, or failed with its Retry.
    void aSendEndsTheSameWhenItsPageHasGone_data()
    {
        QTest::addColumn<bool>("accepted");
        // The two rows differ in the answer to the second attempt: accepted, or refused for good
        // with a 400.
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }

    void aSendEndsTheSameWhenItsPageHasGone()
    {
        QFETCH(bool, accepted);
        test::ContainerRig containerRig;
        ChatEndpoints chat(containerRig.service, *containerRig.identity);
        chat.people.insert(
            QStringLiteral("ada"), ChatPerson{QStringLiteral("ada"), QStringLiteral("Ada"), QStringLiteral("L"), {}});
        chat.addChannel(QStringLiteral("c1"), QStringLiteral("PRIVATE"), QStringLiteral("general"),
            {QStringLiteral("ada"), QStringLiteral("bo")});
        auto container = containerRig.container();
        const auto tokens = containerRig.identity->signIn(QStringLiteral("ada"));
        QVERIFY(container->session().openWith(tokens.first, tokens.second));
        container->demarrerPourLeMembre();
        // The first attempt finds the service out of reach; the next one waits for the test.
        auto gate = std::make_shared<Completion<>>();
        // Stops the queue before its second attempt, which gives the test time to remove the page
        // in between.
        container->sendQueue().setWait([gate](std::chrono::milliseconds) { return untilOpened(gate); });
        int posts = 0;
        chat.sendInterceptor = [&](const Request &, const std::function<Reply()> &send) {
            // The first attempt fails in both rows. Only the second depends on the row.
            if (++posts == 1)
                return Reply::failure(503);
            return accepted ? send() : Reply::failure(400, QStringLiteral("nope"), QStringLiteral("Refused"));
        };

        ChatCubit *page = container->createChatCubit(QStringLiteral("c1"), this);
        await(page->load());
        page->send(QStringLiteral("on its way"));
        // The first attempt has been made, so the send is under way when the page goes.
        QTRY_COMPARE(posts, 1);
        delete page; // the member leaves the chat page
        gate->complete();
        // The queue finishes the send without a page to listen to it.
        QTRY_COMPARE(container->sendQueue().inFlight(), 0);
        // The first attempt and the one after the gate: a refusal with 400 is not tried again.
        QCOMPARE(posts, 2);

        // A new holder over the same store. It did not make the send, so it can know the outcome
        // only from what was kept.
        ChatCubit *back = container->createChatCubit(QStringLiteral("c1"), this);
        await(back->load());
        const QList<ChatMessage> rows = back->messageModel()->rows();
        // For a send that was accepted, the copy in the store and the one in the page just loaded
        // must be matched, or the text would appear twice.
        QCOMPARE(countOf(rows, QStringLiteral("on its way")), 1);
        const std::optional<ChatMessage> mine = byText(rows, QStringLiteral("on its way"));
        QCOMPARE(mine->delivery, accepted ? MessageDelivery::sent : MessageDelivery::failed);
        if (!accepted) {
            // Takes the refusal away, so the retry reaches the service's real answer.
            chat.sendInterceptor = nullptr;
            // The failed copy can still be resent from a page that did not write it.
            back->resendMessage(mine->id);
            QTRY_COMPARE(
                byText(back->messageModel()->rows(), QStringLiteral("on its way"))->delivery, MessageDelivery::sent);
            QCOMPARE(countOf(back->messageModel()->rows(), QStringLiteral("on its way")), 1);
        }
        // The function refers to locals of this test, so it is removed before they end.
        chat.sendInterceptor = nullptr;
        delete back;
        test::ContainerRig::settle(*container);
        static std::vector<std::unique_ptr<AppDependencies>> retired;
        retired.push_back(std::move(container));
    }

    // The conversation panels' lists and the rail's folding proxy keep the model contract as
    // their rows arrive and change: the threads of a conversation, its shared items (replaced for
    // another conversation), and the rail folded and unfolded while conversations move between
    // its sections.
    void panelListsKeepTheModelContract()
    {
        ChatChannel &c1 = rig->channel(QStringLiteral("c1"));
        ChatMessageRecord root;
        root.authorId = QStringLiteral("u-bo");
        // Carries a link in its text and a file beside it: one message that gives two shared
        // items.
        root.body = QStringLiteral("plans, see https://example.test/plan");
        root.attachments.append(ChatAttachment{
            QStringLiteral("f-1"), QStringLiteral("plan.pdf"), QStringLiteral("application/pdf"), 2048, -1, {}});
        const QString rootId = rig->chat->addHistory(c1, root).id;
        ChatMessageRecord reply;
        reply.authorId = QStringLiteral("u-ada");
        reply.body = QStringLiteral("on it");
        // An answer to the first message, which makes it a thread.
        reply.threadRootId = rootId;
        rig->chat->addHistory(c1, reply);
        // Goes to c2, so that c1 and c2 have different numbers of shared items: two and one.
        ChatMessageRecord picture;
        picture.authorId = QStringLiteral("u-bo");
        picture.body = QStringLiteral("the view");
        picture.attachments.append(ChatAttachment{
            QStringLiteral("f-2"), QStringLiteral("view.png"), QStringLiteral("image/png"), 512, -1, {}});
        rig->chat->addHistory(rig->channel(QStringLiteral("c2")), picture);
        // Opened once the history is in place, so the first load already finds it.
        open();
        // Puts a model under the same tester as the holder's own, so that any broken row signal
        // fails the test.
        const auto tested = [this](QAbstractItemModel *model) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        };

        ThreadListState threads;
        tested(threads.threads());
        threads.setProperty("channelId", QStringLiteral("c1"));
        threads.setCubit(cubit.get());
        threads.load();
        QTRY_COMPARE(threads.threads()->rowCount(), 1);
        // A copy of the first message with another text and no file, which becomes the start of a
        // second thread.
        ChatMessageRecord second = root;
        second.attachments.clear();
        second.body = QStringLiteral("another topic");
        const QString secondId = rig->chat->addHistory(c1, second).id;
        // The same answer is used again under the other message. Both threads belong to c1.
        reply.threadRootId = secondId;
        rig->chat->addHistory(c1, reply);
        threads.load();
        // A second load over a list that already has a row: it must add the new one with proper
        // signals, and the tester is watching.
        QTRY_COMPARE(threads.threads()->rowCount(), 2);

        SharedItemsState shared;
        tested(shared.items());
        shared.setCubit(cubit.get());
        shared.setConversationId(QStringLiteral("c1"));
        // Called by hand, as no QML engine creates the object here. It follows the two settings,
        // so that the first load knows the holder and the conversation.
        shared.componentComplete();
        QTRY_COMPARE(shared.count(), 2); // the file and the link
        shared.setConversationId(QStringLiteral("c2"));
        // One, not three: the items of c2 take the place of those of c1.
        QTRY_COMPARE(shared.count(), 1);

        RailSectionModel rail;
        tested(&rail);
        rail.setRows(cubit->conversationModel());
        QCOMPARE(rail.rowCount(), cubit->conversationModel()->rowCount());
        // All three conversations are in the recent section here, so folding it leaves a single
        // row.
        rail.setRecentExpanded(false);
        QCOMPARE(rail.rowCount(), 1); // the recent section's header row alone
        // Both changes are made while the recent section is folded, which is harder for the proxy:
        // rows leave a section of which only one is shown.
        cubit->togglePinned(QStringLiteral("c2"));
        cubit->hide(QStringLiteral("c3"));
        QTRY_COMPARE(rail.hiddenCount(), 1);
        rail.setHiddenExpanded(true);
        rail.setRecentExpanded(true);
        // One conversation in each section: c2 pinned, c1 recent, c3 hidden.
        QTRY_COMPARE(rail.rowCount(), 3);
        // A folded section keeps one row to stand for it, so the pinned section does not
        // disappear.
        rail.setPinnedExpanded(false);
        cubit->unhide(QStringLiteral("c3"));
        QTRY_COMPARE(rail.hiddenCount(), 0);
        cubit->togglePinned(QStringLiteral("c2"));
        // Everything is back in the recent section, which is unfolded, so all three rows show.
        QTRY_COMPARE(rail.rowCount(), 3);
        // Taking the source away must empty the proxy and not leave it with rows of a model it no
        // longer has.
        rail.setRows(nullptr);
        QCOMPARE(rail.rowCount(), 0);
    }

    // The rail follows the conversations by diff: a row that moves is moved (or, across a folded
    // section, removed and inserted), never a reset or a layout change, which would rebuild every
    // row of the list and take the keyboard's row away.
    void railFollowsTheConversationsByDiff_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("recentExpanded");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("moves");

        // The start for every row below: two pinned, three recent, one hidden. The hidden section
        // is folded, hence "f*" in the results.
        const QString rows = u"p.a p.b r.c r.d r.e h.f"_s;
        // e rises above c and d within an unfolded section: one move, and the other rows stay as
        // they are.
        QTest::newRow("a message lifts a recent row")
            << rows << u"p.a p.b r.e r.c r.d h.f"_s << true << u"a b e c d f*"_s << 1;
        QTest::newRow("pinned rows swap") << rows << u"p.b p.a r.c r.d r.e h.f"_s << true << u"b a c d e f*"_s << 1;
        QTest::newRow("a recent row is pinned")
            << rows << u"p.a p.d p.b r.c r.e h.f"_s << true << u"a d b c e f*"_s << 1;
        // The recent section is folded, so only its first row shows. When d takes the place of c,
        // one row goes and another comes, hence 0 moves.
        QTest::newRow("the folded section's second row lifts")
            << rows << u"p.a p.b r.d r.c r.e h.f"_s << false << u"a b d* f*"_s << 0;
        QTest::newRow("a hidden row comes back on top of recent")
            << rows << u"p.a p.b r.f r.c r.d r.e"_s << true << u"a b f c d e"_s << 1;
        // An arrival is an insertion, not a move, so 0 moves are expected.
        QTest::newRow("a new conversation arrives")
            << rows << u"p.a p.b r.g r.c r.d r.e h.f"_s << true << u"a b g c d e f*"_s << 0;
    }

    void railFollowsTheConversationsByDiff()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, recentExpanded);
        QFETCH(QString, shown);
        QFETCH(int, moves);

        ConversationListModel conversations;
        // Filled before the proxy is attached. The change under test is then the second call to
        // apply alone.
        conversations.apply(railRows(before));
        RailSectionModel rail;
        QAbstractItemModelTester tester(&rail, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rail.setRows(&conversations);
        rail.setRecentExpanded(recentExpanded);
        // A persistent index follows its row when that is moved and becomes invalid if the row is
        // removed. It stands for the keyboard's current row, here "a".
        const QPersistentModelIndex first = rail.index(0, 0);
        // The spies start after the setting up, so folding and attaching do not count.
        QSignalSpy moved(&rail, &QAbstractItemModel::rowsMoved);
        QSignalSpy layout(&rail, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&rail, &QAbstractItemModel::modelReset);

        conversations.apply(railRows(after));
        QCOMPARE(railShown(rail), shown);
        // The exact number matters: more moves would mean needless work for the view, fewer that a
        // row was removed and inserted.
        QCOMPARE(moved.size(), moves);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(reset.size(), 0);
        // Valid and still on "a", even when pinned rows swap and "a" goes from row 0 to row 1.
        QVERIFY(first.isValid());
        QCOMPARE(first.data(ConversationListModel::IdRole).toString(), u"a"_s);
        // Counts the words of the hidden section in the new rows: 1 in most cases, 0 when f comes
        // back to recent.
        QCOMPARE(rail.hiddenCount(), after.count(u"h."_s));
        // The id of the first word must be found at row 0: "p.b p.a ..." gives "b".
        QCOMPARE(rail.rowOf(after.section(u' ', 0, 0).mid(2)), 0);
    }

    // The undo of hiding a conversation still works once the chat page that hid it is gone.
    void undoingAHideOutlivesThePage()
    {
        test::ContainerRig containerRig;
        ChatEndpoints chat(containerRig.service, *containerRig.identity);
        chat.addChannel(QStringLiteral("c1"), QStringLiteral("PRIVATE"), QStringLiteral("general"),
            {QStringLiteral("ada"), QStringLiteral("bo")});
        chat.addChannel(
            QStringLiteral("c2"), QStringLiteral("DIRECT"), QString(), {QStringLiteral("ada"), QStringLiteral("bo")});
        auto container = containerRig.container();
        const auto tokens = containerRig.identity->signIn(QStringLiteral("ada"));
        QVERIFY(container->session().openWith(tokens.first, tokens.second));

        ChatCubit *page = container->createChatCubit(std::nullopt, this);
        await(page->load());
        // Done by a page that is deleted before the undo. What undoes it cannot be a call on that
        // page.
        page->hide(QStringLiteral("c2"));
        // A second holder that has loaded nothing itself: it sees the hidden conversation through
        // the store both share.
        ChatCubit *other = container->createChatCubit(std::nullopt, this);
        QCOMPARE(other->state().hidden().size(), 1);
        delete page;
        // The undo goes through the container, which lives longer than any page.
        container->unhideConversation(QStringLiteral("c2"));
        QVERIFY(other->state().hidden().isEmpty()); // a holder open meanwhile shows it at once
        delete other;
        // A page opened afterwards agrees, so the undo was kept in the store and not only shown by
        // the holder that was open.
        ChatCubit *back = container->createChatCubit(std::nullopt, this);
        QVERIFY(back->state().hidden().isEmpty());
        // Both conversations are in the recent section again, without another load.
        QCOMPARE(back->state().recent().size(), 2);
        delete back;
        test::ContainerRig::settle(*container);
        static std::vector<std::unique_ptr<AppDependencies>> retired;
        retired.push_back(std::move(container));
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the output of moc has to be
// included here, after the class, for its signals and test slots to be known.
VESK_TEST_MAIN(TestChatCubit)
#include "tst_chat_cubit.moc"
