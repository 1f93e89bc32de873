// The saved messages dialog's holder over a chat store and the chat service of the stand-in:
// unsave drops every copy of the message at once and removes the service's bookmark; a refusal
// puts the copies back where they were, even once the dialog has gone.
#include "await.h"
#include "chat_rig.h"
#include "features/chat/data/chat_store.h"
#include "features/more/application/saved_messages_cubit.h"
#include "test_main.h"

#include <QAbstractItemModelTester>

using namespace vesk;
using namespace vesk::test;

namespace {

ChatMessage messageOf(const standin::ChatMessageRecord &record)
{
    ChatMessage message;
    message.id = record.id;
    message.text = record.body;
    message.saved = true;
    return message;
}

QStringList savedIds(const ChatStore &store)
{
    QStringList ids;
    for (const SavedMessage &entry : store.savedMessages())
        ids.append(entry.message.id);
    return ids;
}

QStringList rowKeys(const SavedMessageListModel &model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.index(row).data(SavedMessageListModel::MessageIdRole).toString());
    return keys;
}

} // namespace

class TestSavedMessagesCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatRig> rig;
    std::unique_ptr<test::ChatMember> ada;
    std::shared_ptr<ChatStore> store;
    QStringList posted; // the ids of three messages of "c1", oldest first

    // Ada saved the three messages on the service and in her store (the second one twice, as a
    // service answer may list it), newest first.
    void saveAll()
    {
        QList<SavedMessage> saved;
        for (const QString &id : {posted.at(2), posted.at(1), posted.at(1), posted.at(0)}) {
            const standin::ChatMessageRecord *record = rig->channel(QStringLiteral("c1")).message(id);
            saved.append(SavedMessage{QStringLiteral("c1"), QStringLiteral("general"), messageOf(*record)});
        }
        store->replaceSaved(saved);
        for (const QString &id : posted)
            rig->chat->bookmarks[QStringLiteral("u-ada")].append(
                standin::ChatBookmark{id, QStringLiteral("c1"), QDateTime::currentDateTimeUtc()});
    }

    QStringList bookmarkedAtService() const
    {
        QStringList ids;
        for (const standin::ChatBookmark &entry : rig->chat->bookmarks.value(QStringLiteral("u-ada")))
            ids.append(entry.messageId);
        return ids;
    }

private slots:
    void init()
    {
        rig = std::make_unique<ChatRig>();
        ada = rig->member(QStringLiteral("u-ada"));
        store = std::make_shared<ChatStore>();
        Conversation general;
        general.id = QStringLiteral("c1");
        general.name = QStringLiteral("general");
        store->add(general);
        posted.clear();
        QList<ChatMessage> messages;
        for (const QString &text : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}) {
            standin::ChatMessageRecord record;
            record.authorId = QStringLiteral("u-bo");
            record.body = text;
            const standin::ChatMessageRecord &added = rig->chat->addHistory(rig->channel(QStringLiteral("c1")), record);
            posted.append(added.id);
            messages.append(messageOf(added));
        }
        store->replaceMessages(QStringLiteral("c1"), messages);
        saveAll();
    }

    void cleanup()
    {
        retire(std::move(ada));
        rig.reset();
    }

    // Every copy goes at once, the service's bookmark goes with them, and the message is no longer
    // marked saved in its conversation; the other saved messages stay in their order.
    void unsaveRemovesEveryCopyAndTheServicesBookmark()
    {
        SavedMessagesCubit cubit(store, ada->repository.get());
        QAbstractItemModelTester tester(cubit.messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(cubit.state().count(), 4);
        QCOMPARE(rowKeys(*cubit.messages()), (QStringList{posted.at(2), posted.at(1), posted.at(1), posted.at(0)}));

        QCoro::Task<> unsaving = cubit.unsaveMessage(posted.at(1));
        QCOMPARE(savedIds(*store), (QStringList{posted.at(2), posted.at(0)}));
        QCOMPARE(rowKeys(*cubit.messages()), (QStringList{posted.at(2), posted.at(0)}));
        QVERIFY(!store->message(QStringLiteral("c1"), posted.at(1))->saved);
        await(std::move(unsaving));

        QCOMPARE(rig->service.requestsTo("DELETE", QStringLiteral("/api/v1/messages/:m/bookmark")).size(), 1);
        QCOMPARE(bookmarkedAtService(), (QStringList{posted.at(0), posted.at(2)}));
        QVERIFY(!cubit.state().failed());
        QCOMPARE(savedIds(*store), (QStringList{posted.at(2), posted.at(0)}));
        // What the next load of the chat reads no longer holds it.
        const QList<SavedMessage> reloaded = await(ada->repository->fetchSavedMessages());
        QCOMPARE(reloaded.size(), 2);
        for (const SavedMessage &entry : reloaded)
            QVERIFY(entry.message.id != posted.at(1));
    }

    void aRefusalPutsTheEntriesBack_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dialogGone");
        QTest::newRow("server") << 503 << false;
        QTest::newRow("forbidden") << 403 << false;
        QTest::newRow("dialog closed meanwhile") << 500 << true;
    }

    // The refused entries come back where they were, marked saved again; the holder, while it
    // lives, says the unsave failed.
    void aRefusalPutsTheEntriesBack()
    {
        QFETCH(int, status);
        QFETCH(bool, dialogGone);
        rig->service.script("DELETE", QStringLiteral("/api/v1/messages/:m/bookmark"),
            {standin::Reply::failure(status).after(std::chrono::milliseconds(50))});
        const QStringList before = savedIds(*store);
        auto cubit = std::make_unique<SavedMessagesCubit>(store, ada->repository.get());
        QAbstractItemModelTester tester(cubit->messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        cubit->unsave(posted.at(1));
        QCOMPARE(cubit->state().count(), 2);
        if (dialogGone)
            cubit.reset();
        QTRY_COMPARE(savedIds(*store), before);
        QVERIFY(store->message(QStringLiteral("c1"), posted.at(1))->saved);
        QCOMPARE(bookmarkedAtService().size(), 3);
        if (!dialogGone) {
            QTRY_VERIFY(cubit->state().failed());
            QCOMPARE(rowKeys(*cubit->messages()), before);
            // The next unsave that goes through clears the failure.
            await(cubit->unsaveMessage(posted.at(0)));
            QVERIFY(!cubit->state().failed());
            QCOMPARE(rowKeys(*cubit->messages()), before.mid(0, 3));
        }
    }

    // A message saved again while its unsave was on its way is not put back a second time.
    void aMessageSavedAgainMeanwhileIsNotDoubled()
    {
        rig->service.script("DELETE", QStringLiteral("/api/v1/messages/:m/bookmark"),
            {standin::Reply::failure(503).after(std::chrono::milliseconds(50))});
        SavedMessagesCubit cubit(store, ada->repository.get());
        QCoro::Task<> unsaving = cubit.unsaveMessage(posted.at(2));
        store->addSaved(QStringLiteral("c1"), messageOf(*rig->channel(QStringLiteral("c1")).message(posted.at(2))));
        await(std::move(unsaving));
        QCOMPARE(savedIds(*store).count(posted.at(2)), 1);
    }

    // Without a service the unsave is the store's alone.
    void withoutAServiceTheUnsaveIsLocal()
    {
        SavedMessagesCubit cubit(store, nullptr);
        await(cubit.unsaveMessage(posted.at(0)));
        QCOMPARE(savedIds(*store), (QStringList{posted.at(2), posted.at(1), posted.at(1)}));
        QCOMPARE(cubit.state().count(), 3);
        QVERIFY(rig->service.requestsTo("DELETE", QStringLiteral("/api/v1/messages/:m/bookmark")).isEmpty());
    }

    // The dialog reads the store when it opens and after its own unsaves, nothing in between.
    void theStoreIsReadAtOpeningAndAfterEachUnsave()
    {
        SavedMessagesCubit cubit(store, ada->repository.get());
        store->removeSaved(posted.at(2));
        QCOMPARE(cubit.state().count(), 4);
        await(cubit.unsaveMessage(posted.at(0)));
        QCOMPARE(rowKeys(*cubit.messages()), (QStringList{posted.at(1), posted.at(1)}));
    }
};

VESK_TEST_MAIN(TestSavedMessagesCubit)
#include "tst_saved_messages_cubit.moc"
