/*
 * Searches a six-message conversation with a table of queries and filters, then drives the search
 * panel's state object on its own. Each row of search_data() reaches search() by column name, and
 * the hits are reduced to their message ids. The ids are compared as a list, so a row fails on a
 * wrong order as well as on a wrong match. The expected lists depend on the exact wording of
 * sample(): changing one text there can change several rows.
 */
#include "features/chat/application/chat_cubit.h"
#include "features/chat/presentation/conversation/conversation_search.h"
#include "test_main.h"

#include <QAbstractItemModelTester>

using namespace vesk;

namespace {

// The author's id doubles as the name, so a query for part of an id such as "bo" could match on
// the name if names were searched; the queries below avoid that.
ChatMessage message(const QString &id, const QString &author, const QString &text)
{
    ChatMessage m;
    m.id = id;
    m.author.id = author;
    m.author.name = author;
    m.text = text;
    return m;
}

// A small conversation, oldest first, that each case searches.
QList<ChatMessage> sample()
{
    QList<ChatMessage> messages;
    messages.append(message("m1", "u-bo", QStringLiteral("Le café est prêt")));
    // "Élysée" stands only in the quote, not in the reply's own text, so finding m2 shows that
    // quoted text is searched too.
    ChatMessage quoting = message("m2", "u-cy", QStringLiteral("Merci !"));
    quoting.replyTo = MessageQuote{"m1", "Bo", "9:00", QStringLiteral("Rendez-vous à l'Élysée demain")};
    messages.append(quoting);
    // The text is empty, which leaves the attachment's name as the one place where "budget-trim"
    // or "xlsx" can match.
    ChatMessage file = message("m3", "u-bo", QString());
    file.attachments.append(MessageAttachment{"f-1", QStringLiteral("Budget-Trimestre.xlsx"),
        MessageAttachmentKind::file, QStringLiteral("application/vnd.ms-excel"), 2048});
    messages.append(file);
    // This message has an e-mail address and no web link, the next one a web link and no e-mail
    // address; the link filter has to keep both.
    messages.append(message("m4", "u-cy", QStringLiteral("Write to ada@example.com about the cafe")));
    messages.append(message("m5", "u-bo", QStringLiteral("See https://example.com/cafe for the menu")));
    messages.append(message("m6", "u-dee", QStringLiteral("CAFÉ time, everyone")));
    return messages;
}

// Keeps the order of the hits, since the callers compare order too.
QStringList ids(const QList<ConversationSearchHit> &hits)
{
    QStringList out;
    for (const ConversationSearchHit &hit : hits)
        out.append(hit.message.id);
    return out;
}

} // namespace

class TestConversationSearch : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("withAttachment");
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<QStringList>("expected");

        const QStringList none;
        // m5 has the word only inside its web address, so this row also shows that addresses are
        // searched as text.
        QTest::newRow("plain query finds accents, newest first")
            << "cafe" << QString() << false << false << QStringList{"m6", "m5", "m4", "m1"};
        QTest::newRow("accented query finds plain text")
            << QStringLiteral("CAFÉ") << QString() << false << false << QStringList{"m6", "m5", "m4", "m1"};
        QTest::newRow("plain letter finds accented capital")
            << "elysee" << QString() << false << false << QStringList{"m2"};
        QTest::newRow("quoted reply only")
            << QStringLiteral("élysée") << QString() << false << false << QStringList{"m2"};
        QTest::newRow("attachment name, any case") << "budget-trim" << QString() << false << false << QStringList{"m3"};
        QTest::newRow("surrounding spaces are trimmed")
            << "  prêt  " << QString() << false << false << QStringList{"m1"};
        // Of the four hits for "cafe", m6 is by u-dee and m4 by u-cy, which leaves m5 and m1.
        QTest::newRow("author filter") << "cafe"
                                       << "u-bo" << false << false << QStringList{"m5", "m1"};
        QTest::newRow("unknown author finds nothing") << "cafe"
                                                      << "u-zed" << false << false << none;
        QTest::newRow("with attachment") << "xlsx" << QString() << true << false << QStringList{"m3"};
        QTest::newRow("with attachment drops text-only hits") << "cafe" << QString() << true << false << none;
        QTest::newRow("with link keeps an e-mail address and a link")
            << "cafe" << QString() << false << true << QStringList{"m5", "m4"};
        QTest::newRow("with link and author") << "cafe"
                                              << "u-cy" << false << true << QStringList{"m4"};
        QTest::newRow("blank query") << "" << QString() << false << false << none;
        QTest::newRow("query of spaces, filters on") << "   "
                                                     << "u-bo" << true << true << none;
        QTest::newRow("no match") << "tea" << QString() << false << false << none;
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, author);
        QFETCH(bool, withAttachment);
        QFETCH(bool, withLink);
        QFETCH(QStringList, expected);
        // The table writes "no author filter" as an empty string; it becomes nullopt here, because
        // an optional holding an empty id would be a filter on that id.
        const std::optional<QString> authorId = author.isEmpty() ? std::nullopt : std::optional<QString>(author);
        QCOMPARE(ids(searchConversation(sample(), authorId, query, withAttachment, withLink)), expected);
    }

    // The panel's state follows the query and filters at once, and its hits are a sound model.
    void panelStateFollowsFilters()
    {
        ConversationSearch search;
        // The tester watches the hits model through the changes below and reports a broken model
        // rule as a failure of this test.
        QAbstractItemModelTester tester(search.hits(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        Person bo;
        bo.id = "u-bo";
        bo.name = "Bo";
        search.setParticipants({QVariant::fromValue(bo)});
        QVERIFY(search.blank());
        QCOMPARE(search.authorName(), QString());
        search.chooseAuthor("u-bo");
        QCOMPARE(search.authorName(), QString("Bo"));
        // Someone no longer among the participants reads as no choice.
        search.chooseAuthor("u-gone");
        QCOMPARE(search.authorName(), QString());
        // An empty id takes the choice back, and the id itself is cleared, not just the name
        // shown.
        search.chooseAuthor(QString());
        QCOMPARE(search.authorId(), QString());
        search.setQuery("  Cafe ");
        QVERIFY(!search.blank());
        // The query was set with spaces around it, yet the title quotes the bare word, in the
        // quotation marks of each language.
        QCOMPARE(search.noResultsTitle(false, search.query()), QStringLiteral("No results for “Cafe”"));
        QCOMPARE(search.noResultsTitle(true, search.query()), QStringLiteral("Aucun résultat pour « Cafe »"));
        // Without a state holder there is nothing to search.
        QCOMPARE(search.hitCount(), 0);
    }
};

VESK_TEST_MAIN(TestConversationSearch)
#include "tst_conversation_search.moc"
