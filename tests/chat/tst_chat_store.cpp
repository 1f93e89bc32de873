/*
 * Drives ChatStore, MessageLog and MessageListModel in memory and compares the ids, texts and
 * counts they end with. Small builders make conversations and messages that carry little more than
 * an id, and the idsOf overloads reduce a result to its order, which is what many of the cases
 * check. The cases build their own stores and so do not depend on one another, except that the
 * last one swaps the shared instance and leaves the new one in place. The log case is different:
 * it makes seeded random changes to a plain list and to the log together, and uses the list as the
 * reference for both the log and the model.
 */
#include "features/chat/application/chat_list_models.h"
#include "features/chat/data/chat_store.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>

using namespace vesk;

namespace {

// The name is derived from the id, so a case can tell that a name was looked up in the store: "c"
// must come back as "Name of c".
Conversation conversation(const QString &id, bool pinned = false)
{
    Conversation c;
    c.id = id;
    c.name = QStringLiteral("Name of ") + id;
    c.pinned = pinned;
    return c;
}

// Only id and text are set. The delivery state keeps its default, and cases that depend on it set
// it themselves.
ChatMessage message(const QString &id, const QString &text = {})
{
    ChatMessage m;
    m.id = id;
    m.text = text;
    return m;
}

QStringList idsOf(const QList<Conversation> &conversations)
{
    QStringList ids;
    for (const Conversation &c : conversations)
        ids << c.id;
    return ids;
}

QStringList idsOf(const MessageLog &messages)
{
    QStringList ids;
    for (const ChatMessage &m : messages)
        ids << m.id;
    return ids;
}

} // namespace

class TestChatStore : public QObject {
    Q_OBJECT

private slots:
    void addsAfterThePinnedConversations()
    {
        ChatStore store;
        store.add(conversation(QStringLiteral("a")));
        QCOMPARE(idsOf(store.conversations()), QStringList{QStringLiteral("a")});
        // The whole list is replaced, so "a" is gone. The conversation added next lands after p1
        // and p2 and before x, at the head of the unpinned ones.
        store.replaceConversations({conversation(QStringLiteral("p1"), true), conversation(QStringLiteral("p2"), true),
            conversation(QStringLiteral("x"))});
        store.add(conversation(QStringLiteral("n")));
        QCOMPARE(idsOf(store.conversations()), (QStringList{"p1", "p2", "n", "x"}));

        // With only pinned entries there is no unpinned one to go in front of, so the new
        // conversation ends up last.
        ChatStore allPinned;
        allPinned.replaceConversations({conversation(QStringLiteral("p"), true)});
        allPinned.add(conversation(QStringLiteral("n")));
        QCOMPARE(idsOf(allPinned.conversations()), (QStringList{"p", "n"}));

        // The same id twice gives two entries and an empty list for it.
        allPinned.append(QStringLiteral("n"), message(QStringLiteral("m1")));
        allPinned.add(conversation(QStringLiteral("n")));
        QCOMPARE(idsOf(allPinned.conversations()), (QStringList{"p", "n", "n"}));
        QVERIFY(allPinned.messagesOf(QStringLiteral("n")).isEmpty());
    }

    void hidingSurvivesReloadsAndUnlistedConversationsLoseTheirMessages()
    {
        ChatStore store;
        Conversation hidden = conversation(QStringLiteral("h"));
        hidden.hidden = true;
        // The flag a list carries is not used; hiding is done on the store itself.
        store.replaceConversations({hidden, conversation(QStringLiteral("gone"))});
        QVERIFY(!store.find(QStringLiteral("h"))->hidden);
        // This sets the flag in the store. The reload that follows passes "h" without it, so a
        // hidden "h" afterwards shows that the store carried its own flag over.
        store.replace(hidden);
        store.replaceConversations({conversation(QStringLiteral("h")), conversation(QStringLiteral("gone"))});
        QVERIFY(store.find(QStringLiteral("h"))->hidden);
        store.append(QStringLiteral("gone"), message(QStringLiteral("m1")));

        // Leaving "gone" out of one reload is enough to drop m1. It is listed again before the
        // check, so the empty result means the messages were discarded and not just out of reach.
        store.replaceConversations({conversation(QStringLiteral("h"))});
        store.replaceConversations({conversation(QStringLiteral("h")), conversation(QStringLiteral("gone"))});
        QVERIFY(store.messagesOf(QStringLiteral("gone")).isEmpty());
    }

    void replacesTheOptimisticCopyWithTheServiceMessage()
    {
        ChatStore store;
        store.add(conversation(QStringLiteral("c")));
        // c-1 stands for the copy shown before the service answers, and m0 arrives after it. The
        // confirmation takes c-1 out and puts m1 behind m0, so c-1, m0 becomes m0, m1 rather than
        // m1, m0.
        store.append(QStringLiteral("c"), message(QStringLiteral("c-1"), QStringLiteral("pending")));
        store.append(QStringLiteral("c"), message(QStringLiteral("m0")));

        store.upsertMessage(
            QStringLiteral("c"), message(QStringLiteral("m1"), QStringLiteral("hello")), QStringLiteral("c-1"));
        QCOMPARE(idsOf(store.messagesOf(QStringLiteral("c"))), (QStringList{"m0", "m1"}));
        // The echo of the same message updates it in place.
        store.upsertMessage(
            QStringLiteral("c"), message(QStringLiteral("m1"), QStringLiteral("edited")), QStringLiteral("c-1"));
        // By now c-1 is gone, so the id to replace matches nothing and m1 is found by its own id.
        // The size staying at 2 rules out a second copy.
        QCOMPARE(store.messagesOf(QStringLiteral("c")).size(), 2);
        QCOMPARE(store.messagesOf(QStringLiteral("c")).last().text, QStringLiteral("edited"));
        // `remplace` equal to the message's own id removes nothing.
        store.upsertMessage(
            QStringLiteral("c"), message(QStringLiteral("m0"), QStringLiteral("x")), QStringLiteral("m0"));
        QCOMPARE(idsOf(store.messagesOf(QStringLiteral("c"))), (QStringList{"m0", "m1"}));
        QCOMPARE(store.messagesOf(QStringLiteral("c")).first().text, QStringLiteral("x"));
    }

    // A message the service confirmed goes after what came since its copy was written, but never
    // past the messages written after it that are still on their way.
    void aConfirmedMessageStaysBeforeLaterSends_data()
    {
        QTest::addColumn<QString>("held"); // the list before: id and p(ending), f(ailed) or s(ent)
        QTest::addColumn<QStringList>("after");
        QTest::newRow("alone") << "c-1:p" << QStringList{"m1"};
        QTest::newRow("a later send on its way") << "c-1:p c-2:p" << QStringList{"m1", "c-2"};
        QTest::newRow("a later send that failed") << "c-1:p c-2:f" << QStringList{"m1", "c-2"};
        QTest::newRow("a colleague's message since") << "c-1:p m0:s" << QStringList{"m0", "m1"};
        // Taking c-1 out leaves m9, m0, c-2. m1 then goes behind m0, which was already sent, and
        // in front of c-2, which is still pending.
        QTest::newRow("both") << "m9:s c-1:p m0:s c-2:p" << QStringList{"m9", "m0", "m1", "c-2"};
    }

    void aConfirmedMessageStaysBeforeLaterSends()
    {
        QFETCH(QString, held);
        QFETCH(QStringList, after);
        ChatStore store;
        store.add(conversation(QStringLiteral("c")));
        for (const QString &entry : held.split(QLatin1Char(' '))) {
            ChatMessage m = message(entry.section(QLatin1Char(':'), 0, 0));
            const QString state = entry.section(QLatin1Char(':'), 1);
            // A letter other than "p" or "f" counts as sent, so a mistyped state in a row would
            // not be noticed here.
            m.delivery = state == QLatin1String("p") ? MessageDelivery::pending
                : state == QLatin1String("f")        ? MessageDelivery::failed
                                                     : MessageDelivery::sent;
            store.append(QStringLiteral("c"), m);
        }
        store.upsertMessage(QStringLiteral("c"), message(QStringLiteral("m1")), QStringLiteral("c-1"));
        QCOMPARE(idsOf(store.messagesOf(QStringLiteral("c"))), after);
        // Found again by id afterwards, wherever it went.
        QCOMPARE(store.message(QStringLiteral("c"), QStringLiteral("m1"))->id, QStringLiteral("m1"));
        // The local id must stop resolving once the confirmed message has taken its place.
        QVERIFY(!store.message(QStringLiteral("c"), QStringLiteral("c-1")));
    }

    void aConversationWithNewsGoesFirst()
    {
        ChatStore store;
        store.replaceConversations(
            {conversation(QStringLiteral("a")), conversation(QStringLiteral("b")), conversation(QStringLiteral("c"))});
        store.moveToTop(QStringLiteral("c"));
        // An id that is not in the list neither moves nor adds anything: "c" stays first and the
        // size stays 3.
        store.moveToTop(QStringLiteral("nowhere"));
        QCOMPARE(store.conversations().first().id, QStringLiteral("c"));
        QCOMPARE(store.conversations().size(), 3);
    }

    // A model that shows one copy of a log and then a later one replays the changes between
    // them; whatever mix of appends, older pages, edits and removals happened, it ends equal to
    // the log.
    void aModelFollowsALogThroughAnyMixOfChanges()
    {
        // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
        QRandomGenerator random(20261214);
        for (int round = 0; round < 40; ++round) {
            QList<ChatMessage> expected;
            int next = 0;
            // The bound is drawn anew at each pass, so the starting length varies from 0 to 149
            // and is seldom long. The counter keeps running after the loop, which keeps ids unique
            // across later appends and older pages.
            for (; next < int(random.bounded(150)); ++next)
                expected.append(message(QStringLiteral("m%1").arg(next), QStringLiteral("first")));
            MessageLog log(expected);
            MessageListModel model;
            // The tester listens to the model's signals and reports inconsistent row changes as
            // test failures, so a wrong insert or remove signal is caught even when the final rows
            // are right.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            model.show(log);
            for (int step = 0; step < 30; ++step) {
                // The upper bound is exclusive, so one to five changes pile up between two calls
                // of show() and the model has to catch up with them together.
                const int changes = int(random.bounded(1, 6));
                for (int c = 0; c < changes; ++c) {
                    // An empty list can only be appended to, since bounded(1) gives 0. Otherwise 0
                    // appends, 1 edits, 2 removes and 3 puts a page in front.
                    const int kind = int(random.bounded(expected.isEmpty() ? 1 : 4));
                    if (kind == 0) {
                        expected.append(message(QStringLiteral("m%1").arg(next++), QStringLiteral("new")));
                        log.append(expected.last());
                    } else if (kind == 3) {
                        // A page of older history at the front (at times more than the log remembers).
                        QList<ChatMessage> older;
                        // The length is drawn once, in the initializer: 1 to 59 messages, or up to
                        // 299 in about one case out of ten.
                        for (int n = int(random.bounded(1, random.bounded(10) == 0 ? 300 : 60)); n > 0; --n)
                            older.append(message(QStringLiteral("m%1").arg(next++), QStringLiteral("old")));
                        expected = older + expected;
                        log.prepend(older);
                    } else {
                        const qsizetype at = random.bounded(expected.size());
                        if (kind == 1) {
                            expected[at].text = QStringLiteral("edited %1").arg(step);
                            expected[at].pinned = random.bounded(2) == 1;
                            log.replace(at, expected.at(at));
                        } else {
                            expected.removeAt(at);
                            log.removeAt(at);
                        }
                    }
                }
                // The log is checked before the model, so a failure here points at the log and a
                // failure two lines below at the model's replay.
                QCOMPARE(log.toList(), expected);
                model.show(log);
                QCOMPARE(model.rows(), expected);
            }
        }
    }

    void unknownIdsCreateNothing()
    {
        ChatStore store;
        QVERIFY(store.messagesOf(QStringLiteral("nowhere")).isEmpty());
        // Appending to an unknown id is dropped: it creates neither a message list nor a
        // conversation.
        store.append(QStringLiteral("nowhere"), message(QStringLiteral("m")));
        QVERIFY(store.messagesOf(QStringLiteral("nowhere")).isEmpty());
        QVERIFY(!store.find(QStringLiteral("nowhere")));
        // A list set directly works without a conversation (channels of teams).
        store.replaceMessages(QStringLiteral("channel"), {message(QStringLiteral("m"))});
        // The append succeeds here because replaceMessages() already made a list under this id,
        // although no conversation has it.
        store.append(QStringLiteral("channel"), message(QStringLiteral("n")));
        QCOMPARE(store.messagesOf(QStringLiteral("channel")).size(), 2);
    }

    void countsTheBadge()
    {
        ChatStore store;
        Conversation muted = conversation(QStringLiteral("muted"));
        muted.unread = true;
        muted.unreadCount = 4;
        muted.muted = true;
        Conversation hidden = conversation(QStringLiteral("hidden"));
        hidden.unread = true;
        hidden.unreadCount = 9;
        Conversation noCount = conversation(QStringLiteral("noCount"));
        noCount.unread = true;
        Conversation counted = conversation(QStringLiteral("counted"));
        counted.unread = true;
        counted.unreadCount = 3;
        store.replaceConversations({muted, hidden, noCount, counted});
        // The muted conversation adds nothing despite its 4. One that is unread without a count
        // adds 1, and "counted" adds 3. The 9 counts as well, because the "hidden" conversation is
        // not yet hidden in the store.
        QCOMPARE(store.unreadBadgeCount(), 1 + 3 + 9);
        hidden.hidden = true;
        store.replace(hidden);
        // Once hidden in the store, the conversation's 9 leaves the sum, which drops from 13 to 4.
        QCOMPARE(store.unreadBadgeCount(), 1 + 3);
    }

    void keepsSavedMessagesWithTheirConversationName()
    {
        ChatStore store;
        store.add(conversation(QStringLiteral("c")));
        store.addSaved(QStringLiteral("c"), message(QStringLiteral("m1")));
        // Saving the same message again adds no entry. The newest save comes first, so m2 is at
        // the front and m1 at the end.
        store.addSaved(QStringLiteral("c"), message(QStringLiteral("m1")));
        store.addSaved(QStringLiteral("other"), message(QStringLiteral("m2")));
        QCOMPARE(store.savedMessages().size(), 2);
        QCOMPARE(store.savedMessages().first().message.id, QStringLiteral("m2"));
        QCOMPARE(store.savedMessages().last().channelName, QStringLiteral("Name of c"));
        QVERIFY(store.isSaved(QStringLiteral("m1")));

        // The entry comes without a channel name, and the store fills it in from the conversation
        // it knows under "c".
        store.replaceSaved({SavedMessage{QStringLiteral("c"), QString(), message(QStringLiteral("m3"))}});
        QCOMPARE(store.savedMessages().first().channelName, QStringLiteral("Name of c"));
        // Removing a conversation also takes its saved messages along, here the only one left.
        store.remove(QStringLiteral("c"));
        QVERIFY(store.savedMessages().isEmpty());
    }

    void remembersForwardSources()
    {
        ChatStore store;
        store.rememberForwardSource(QStringLiteral("c-9"), QStringLiteral("m1"));
        QCOMPARE(store.forwardSourceOf(QStringLiteral("c-9")), QStringLiteral("m1"));
        store.forgetForwardSource(QStringLiteral("c-9"));
        QVERIFY(!store.forwardSourceOf(QStringLiteral("c-9")));
    }

    void theInstanceIsReplaceable()
    {
        const auto first = ChatStore::instance();
        first->add(conversation(QStringLiteral("a")));
        // The held pointer keeps the old store alive with its one conversation, while instance()
        // hands out the new, empty one from here on.
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        QVERIFY(ChatStore::instance() != first);
        QVERIFY(ChatStore::instance()->conversations().isEmpty());
        QCOMPARE(first->conversations().size(), 1); // holders keep the store they took
    }
};

VESK_TEST_MAIN(TestChatStore)
#include "tst_chat_store.moc"
