/*
 * Checks the helpers behind the thread panels: reply counts in two languages, keys for new
 * replies, the search for a thread's root message, row titles and notification levels. The
 * functions are called directly with small hand-made values, so no panel is created. Tests with
 * many similar cases take their rows from a matching _data slot, while the keys and the levels are
 * checked in loops inside one slot, where the first failed comparison ends the test.
 */
#include "features/chat/data/chat_data_records.h"
#include "features/chat/presentation/threads/thread_panels.h"
#include "features/chat/presentation/threads/thread_texts.h"
#include "l10n/app_l10n.h"
#include "test_main.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

using namespace vesk;

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot whose name ends in _data isn't a test itself; it supplies the rows for the slot named
// before the suffix.
class TestThreadPanels : public QObject {
    Q_OBJECT

private slots:
    void repliesCountText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en zero") << "en" << 0 << "No replies";
        QTest::newRow("en one") << "en" << 1 << "1 reply";
        QTest::newRow("en two") << "en" << 2 << "2 replies";
        // English uses the singular for exactly 1, not for numbers that end in 1, so 21 takes the
        // plural.
        QTest::newRow("en twenty-one") << "en" << 21 << "21 replies";
        // French puts 0 and 1 in the same category: zero is told apart before the rules.
        QTest::newRow("fr zero") << "fr" << 0 << "Aucune réponse";
        QTest::newRow("fr one") << "fr" << 1 << "1 réponse";
        QTest::newRow("fr two") << "fr" << 2 << "2 réponses";
        QTest::newRow("fr seventeen") << "fr" << 17 << "17 réponses";
    }
    void repliesCountText()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(threads::repliesCountText(lookupAppL10n(locale), count), expected);
    }

    // The key: "fil-", microseconds, "-", a number below 2^32; fresh keys differ.
    void replyKeys()
    {
        // Both parts are written as plain decimals without padding, so a random part of 0 gives a
        // single digit.
        QCOMPARE(threads::replyKey(1700000000123456, 0), QStringLiteral("fil-1700000000123456-0"));
        // 4294967295 is 2^32 - 1, the largest value allowed for the last part. It must be printed
        // as unsigned; a signed 32-bit reading would give -1.
        QCOMPARE(threads::replyKey(1, 4294967295u), QStringLiteral("fil-1-4294967295"));
        // Microseconds since 1970 have 16 digits for present-day clocks, from 2001 until 2286. Ten
        // digits are enough for the last part, but they would also admit 9999999999, hence the
        // separate numeric check in the loop.
        const QRegularExpression shape(QStringLiteral("^fil-(\\d{16})-(\\d{1,10})$"));
        QSet<QString> keys;
        for (int i = 0; i < 50; ++i) {
            const QString key = threads::freshReplyKey();
            const QRegularExpressionMatch match = shape.match(key);
            QVERIFY2(match.hasMatch(), qPrintable(key));
            QVERIFY(match.captured(2).toULongLong() < 4294967296ULL);
            keys.insert(key);
        }
        // A set drops duplicates, so 50 entries mean that all the keys differ. Keys made within
        // the same microsecond can differ only in their last part.
        QCOMPARE(keys.size(), 50);
    }

    void rootLookup_data()
    {
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<QString>("expectedRoot");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("a root is its own root") << "r"
                                                << "r"
                                                << "second r";
        QTest::newRow("a reply of a loaded root") << "a"
                                                  << "r"
                                                  << "second r";
        // Message b names the root "gone", which isn't in the list. The lookup then returns the
        // message itself, so a panel still has something to show as the root.
        QTest::newRow("a reply whose root is not loaded") << "b"
                                                          << "b"
                                                          << "b";
        // Message c carries a root id that is present but empty, unlike the roots, which have none
        // at all. Both cases make the message its own root.
        QTest::newRow("an empty root id") << "c"
                                          << "c"
                                          << "c";
    }
    // The last message bearing the root's id wins.
    void rootLookup()
    {
        QFETCH(QString, messageId);
        QFETCH(QString, expectedRoot);
        QFETCH(QString, expectedText);
        auto message = [](QString id, QString text, std::optional<QString> root) {
            ChatMessage m;
            m.id = std::move(id);
            m.text = std::move(text);
            m.threadRootId = std::move(root);
            return m;
        };
        // Two entries share the id "r" so that the lookup has to choose: for the reply a, the
        // expected text is "second r", the later of the two.
        const QList<ChatMessage> list{message(QStringLiteral("r"), QStringLiteral("first r"), std::nullopt),
            message(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("r")),
            message(QStringLiteral("r"), QStringLiteral("second r"), std::nullopt),
            message(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("gone")),
            message(QStringLiteral("c"), QStringLiteral("c"), QString())};
        const MessageLog log(list);
        // Takes the first message with the wanted id. The dereference below relies on each row's
        // messageId being in the list.
        std::optional<ChatMessage> asked;
        for (const ChatMessage &m : list) {
            if (m.id == messageId && !asked)
                asked = m;
        }
        const ChatMessage root = threads::rootFor(log, *asked);
        QCOMPARE(root.id, expectedRoot);
        if (messageId != u"r")
            QCOMPARE(root.text, expectedText);
    }

    void rowTitles_data()
    {
        // The title is chosen in steps: the thread's name, then the trimmed text of its root, then
        // a fixed word in the user's language. A name or text made of blanks counts as missing, so
        // "  " with no root gives "Fil de discussion" in French.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("rootText");
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("expected");
        // The text is wrapped in a QVariant because Qt Test requires the streamed type to match
        // the column's type. An invalid QVariant() stands for a thread without a root text.
        QTest::newRow("named") << "Density" << QVariant(QStringLiteral("Root text")) << false << "Density";
        QTest::newRow("root text, trimmed") << "" << QVariant(QStringLiteral("  Root text \n")) << false << "Root text";
        QTest::newRow("no root") << "" << QVariant() << false << "Thread";
        QTest::newRow("blank root text") << "" << QVariant(QStringLiteral("   ")) << false << "Thread";
        QTest::newRow("blank name, no root, French") << "  " << QVariant() << true << "Fil de discussion";
    }
    void rowTitles()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, rootText);
        QFETCH(bool, french);
        QFETCH(QString, expected);
        QCOMPARE(ThreadTexts().rowTitle(french, name, rootText), expected);
    }

    // The levels the panel sends are the stand-in's 0 to 3, in the order of the menu; a thread
    // summary with an unknown number reads as the default level.
    void notificationLevels()
    {
        const QList<std::tuple<ThreadNotificationLevel, int, QString, QString>> table{
            {ThreadNotificationLevel::defaultLevel, 0, QStringLiteral("defaultLevel"),
                QStringLiteral("Same as the conversation")},
            {ThreadNotificationLevel::all, 1, QStringLiteral("all"), QStringLiteral("All replies")},
            {ThreadNotificationLevel::mentions, 2, QStringLiteral("mentions"), QStringLiteral("Mentions only")},
            {ThreadNotificationLevel::none, 3, QStringLiteral("none"), QStringLiteral("None")}};
        // Each level is checked in both directions, to its number and back from JSON, so a change
        // made to just one of the two conversions is caught.
        for (const auto &[level, wire, key, label] : table) {
            QCOMPARE(threadNotificationWireLevel(level), wire);
            QCOMPARE(threadNotificationLevelFromWire(QJsonValue(wire)), level);
            QCOMPARE(threads::levelKey(level), key);
            QCOMPARE(threads::levelLabel(false, level), label);
        }
        // 7 lies outside 0 to 3 and falls back to the default level instead of being cast to an
        // enum value that doesn't exist.
        QCOMPARE(threadNotificationLevelFromWire(QJsonValue(7)), ThreadNotificationLevel::defaultLevel);
        QCOMPARE(threads::levelLabel(true, ThreadNotificationLevel::mentions), QStringLiteral("Mentions uniquement"));
    }
};

VESK_TEST_MAIN(TestThreadPanels)
#include "tst_thread_panels.moc"
