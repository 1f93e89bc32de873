/*
 * Checks the message thread from its plain calculations up to its model and host. The calculations
 * run as tables: a slot ending in _data fills rows that its namesake fetches by column name. The
 * last four slots use live objects: a MessageListModel is given a conversation, a
 * MessageThreadModel derives run headers and the "New messages" divider from it, and a
 * ChatThreadHost replies and scrolls through that model. Scripts are written oldest first while
 * model rows run newest first, so positions in one are not positions in the other. The two model
 * cases process events before looking, because role changes are told later than the rows.
 */
#include "features/chat/application/chat_list_models.h"
#include "features/chat/presentation/conversation/chat_thread_host.h"
#include "features/chat/presentation/conversation/message_thread_model.h"
#include "features/chat/presentation/messages/message_texts.h"
#include "features/chat/presentation/messages/message_thread.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// A conversation written as "id:author" entries; author "me" is the member, "sys:<type>" a
// system line of the member before it ("sys:bo:SYSTEM_JOIN").
QList<ChatMessage> conversation(const QString &script)
{
    QList<ChatMessage> out;
    // Skipping empty parts makes an empty script an empty list. Without it the split would give
    // one empty entry, and reading its author at index 1 would be out of range.
    for (const QString &entry : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        ChatMessage m;
        m.id = parts.at(0);
        m.text = QStringLiteral("text of ") + m.id;
        // For a system line the author moves one place on: "c:sys:bo" has id c and author u-bo,
        // and its absent fourth part falls back to SYSTEM_JOIN.
        const bool system = parts.at(1) == u"sys";
        const QString author = system ? parts.at(2) : parts.at(1);
        m.author.id = QStringLiteral("u-") + author;
        m.author.name = author;
        m.author.isMe = author == u"me";
        if (system)
            m.systemEvent = MessageSystemEvent{parts.value(3, QStringLiteral("SYSTEM_JOIN")), {}};
        out.append(m);
    }
    return out;
}

} // namespace

class TestMessageThread : public QObject {
    Q_OBJECT

private slots:
    // The expected number is an index into the oldest-first list, the entry the divider stands
    // before; -1 means no divider.
    void dividerPosition_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("lastRead");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty list") << ""
                                    << "a" << -1;
        QTest::newRow("no last read") << "a:bo b:cy"
                                      << "" << -1;
        // Positions are a 0, b 1, c 2, d 3: the first entry after b that is neither the member's
        // own nor a system line is c, so 2.
        QTest::newRow("after the last read") << "a:bo b:me c:cy d:bo"
                                             << "b" << 2;
        QTest::newRow("last read is the newest") << "a:bo b:cy"
                                                 << "b" << -1;
        QTest::newRow("only mine and system lines after") << "a:bo b:me c:sys:bo d:me"
                                                          << "a" << -1;
        // b is the member's own and c a system line, so neither counts as unread and the divider
        // moves on to d at 3.
        QTest::newRow("skips mine and system lines") << "a:bo b:me c:sys:cy d:cy"
                                                     << "a" << 3;
        // An id that is not in the list gives no divider, rather than one above the oldest loaded
        // entry.
        QTest::newRow("last read not loaded") << "a:bo b:cy"
                                              << "zz" << -1;
        QTest::newRow("never before the first entry") << "a:bo b:cy"
                                                      << "a" << 1;
    }

    void dividerPosition()
    {
        QFETCH(QString, script);
        QFETCH(QString, lastRead);
        QFETCH(int, expected);
        QCOMPARE(thread::positionDuTraitParId(conversation(script), lastRead), expected);
    }

    void systemLines_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("type");
        // The target is a QVariant so that a row can tell an absent target from an empty name. For
        // a join both read as the person joining by themselves.
        QTest::addColumn<QVariant>("target");
        QTest::addColumn<QString>("expected");
        const QVariant none;
        QTest::newRow("join adds") << false << "Ada"
                                   << "SYSTEM_JOIN" << QVariant("Bo") << "Ada added Bo.";
        QTest::newRow("join adds fr") << true << "Ada"
                                      << "SYSTEM_JOIN" << QVariant("Bo") << "Ada a ajouté Bo.";
        // When actor and target have the same name, the line says that the person joined, not that
        // they added themselves.
        QTest::newRow("join of oneself") << false << "Ada"
                                         << "SYSTEM_JOIN" << QVariant("Ada") << "Ada joined the channel.";
        QTest::newRow("join empty target") << true << "Ada"
                                           << "SYSTEM_JOIN" << QVariant("") << "Ada a rejoint le canal.";
        QTest::newRow("join without target") << false << "Ada"
                                             << "SYSTEM_JOIN" << none << "Ada joined the channel.";
        QTest::newRow("leave") << true << "Ada"
                               << "SYSTEM_LEAVE" << none << "Ada a quitté le canal.";
        QTest::newRow("topic") << false << "Ada"
                               << "SYSTEM_TOPIC_CHANGED" << none << "Ada changed the channel topic.";
        QTest::newRow("read-only") << true << "Ada"
                                   << "SYSTEM_READ_ONLY" << none << "Ada a passé le canal en lecture seule.";
        QTest::newRow("read-only off") << false << "Ada"
                                       << "SYSTEM_READ_ONLY_OFF" << none << "Ada reopened the channel to everyone.";
        QTest::newRow("public") << false << "Ada"
                                << "SYSTEM_MADE_PUBLIC" << none << "Ada made the channel public.";
        QTest::newRow("private fr") << true << "Ada"
                                    << "SYSTEM_MADE_PRIVATE" << none << "Ada a rendu le canal privé.";
        QTest::newRow("promoted") << false << "Ada"
                                  << "SYSTEM_MOD_PROMOTED" << QVariant("Bo") << "Ada made Bo a moderator.";
        QTest::newRow("demoted fr") << true << "Ada"
                                    << "SYSTEM_MOD_DEMOTED" << QVariant("Bo")
                                    << "Ada a retiré son rôle de modérateur à Bo.";
        QTest::newRow("banned") << false << "Ada"
                                << "SYSTEM_MEMBER_BANNED" << QVariant("Bo") << "Ada banned Bo.";
        // The sentence needs someone to name, so without a target it falls back to the general
        // "changed the channel" line.
        QTest::newRow("banned without target") << false << "Ada"
                                               << "SYSTEM_MEMBER_BANNED" << none << "Ada changed the channel.";
        QTest::newRow("unbanned fr") << true << "Ada"
                                     << "SYSTEM_MEMBER_UNBANNED" << QVariant("Bo")
                                     << "Ada a levé le bannissement de Bo.";
        QTest::newRow("muted fr") << true << "Ada"
                                  << "SYSTEM_MEMBER_MUTED" << QVariant("Bo") << "Ada a réduit Bo au silence.";
        QTest::newRow("unmuted") << false << "Ada"
                                 << "SYSTEM_MEMBER_UNMUTED" << QVariant("Bo") << "Ada unmuted Bo.";
        QTest::newRow("unknown author") << false << ""
                                        << "SYSTEM_LEAVE" << none << "Unknown user left the channel.";
        QTest::newRow("unknown author fr") << true << ""
                                           << "SYSTEM_LEAVE" << none << "Utilisateur inconnu a quitté le canal.";
        // Types are matched by exact case: a lower-case type counts as unknown and gets the
        // general line, not the one for leaving.
        QTest::newRow("lower case type") << false << "Ada"
                                         << "system_leave" << none << "Ada changed the channel.";
        QTest::newRow("other type fr") << true << "Ada"
                                       << "SYSTEM_CALL_STARTED" << none << "Ada a modifié le canal.";
    }

    void systemLines()
    {
        QFETCH(bool, french);
        QFETCH(QString, actor);
        QFETCH(QString, type);
        QFETCH(QVariant, target);
        QFETCH(QString, expected);
        // The QVariant target is passed on as it is, so an invalid one arrives as invalid and not
        // as an empty string.
        QCOMPARE(MessageTexts().systemLine(french, actor, type, target), expected);
    }

    void readableSizes_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        // Kilobytes are rounded up: 1025 / 1024 is just over 1 and gives 2, and 1048575 gives 1024
        // KB, one byte short of the first megabyte. From 1048576 on, the size is in megabytes with
        // one decimal, and there is no larger unit, so 5 × 1024 MB reads 5120.0 MB. The qint64
        // matters: the product, 5368709120, does not fit a 32-bit int.
        const QList<std::tuple<qint64, const char *, const char *>> sizes{{0, "0 KB", "0 Ko"}, {1, "1 KB", "1 Ko"},
            {1024, "1 KB", "1 Ko"}, {1025, "2 KB", "2 Ko"}, {1048575, "1024 KB", "1024 Ko"},
            {1048576, "1.0 MB", "1.0 Mo"}, {1572864, "1.5 MB", "1.5 Mo"},
            {qint64(5) * 1024 * 1024 * 1024, "5120.0 MB", "5120.0 Mo"}};
        // Each size makes two rows, one per language, and the byte count in the row's name tells
        // which one failed.
        for (const auto &[bytes, english, french] : sizes) {
            QTest::addRow("%lld, English", bytes) << false << bytes << QString::fromLatin1(english);
            QTest::addRow("%lld, French", bytes) << true << bytes << QString::fromLatin1(french);
        }
    }

    // The units are the member's language's.
    void readableSizes()
    {
        QFETCH(bool, french);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(thread::tailleLisible(french, bytes), expected);
        // The method takes the size as a double, which holds whole numbers exactly up to 2^53, far
        // above the largest size in the table.
        QCOMPARE(MessageTexts().sizeText(french, double(bytes)), expected);
        // An unknown size is nullopt for the plain function and a negative number for
        // MessageTexts; the first answers with no value, the second with an empty string. Zero is
        // a known size and has its own row.
        QVERIFY(!thread::tailleLisible(french, std::nullopt));
        QCOMPARE(MessageTexts().sizeText(french, -1), QString());
    }

    void readerCounts_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<int>("readers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << false << 1 << "1 person read this message";
        QTest::newRow("two") << false << 2 << "2 people read this message";
        // French changes the verb as well as the noun: "a lu" for one reader, "ont lu" for two.
        QTest::newRow("un") << true << 1 << "1 personne a lu ce message";
        QTest::newRow("deux") << true << 2 << "2 personnes ont lu ce message";
    }

    void readerCounts()
    {
        QFETCH(bool, french);
        QFETCH(int, readers);
        QFETCH(QString, expected);
        QCOMPARE(thread::readersCount(french, readers), expected);
    }

    void placeholderArt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hue");
        QTest::addColumn<QList<double>>("bars");
        // An empty name hashes to 0, so the hue is 0 and the bars stay at their least width, 0.35.
        QTest::newRow("empty") << "" << 0 << QList<double>{0.35, 0.35, 0.35, 0.35, 0.35};
        // h0 = 97: bars from 97, 12, 1, 0, 0 modulo 50.
        QTest::newRow("a") << "a" << 97 << QList<double>{0.82, 0.47, 0.36, 0.35, 0.35};
        // A character outside the basic plane counts as one code point (0x1F600 = 128512).
        QTest::newRow("emoji") << "\U0001F600" << 128512 % 360
                               << QList<double>{0.35 + (128512 % 50) / 100.0, 0.35 + ((128512 >> 3) % 50) / 100.0,
                                      0.35 + ((128512 >> 6) % 50) / 100.0, 0.35 + ((128512 >> 9) % 50) / 100.0,
                                      0.35 + ((128512 >> 12) % 50) / 100.0};
    }

    void placeholderArt()
    {
        // The hue is the hash modulo 360. Bar i is 0.35 plus ((hash >> 3i) % 50) / 100. For 128512
        // the hue is 352 and the first bar 0.35 + 0.12 = 0.47; the second shifts by three to
        // 16064, whose remainder 14 gives 0.49. Hashing the emoji's two UTF-16 units one by one
        // would lead to other numbers.
        QFETCH(QString, name);
        QFETCH(int, hue);
        QFETCH(QList<double>, bars);
        const thread::PlaceholderArt art = thread::placeholderArt(name);
        QCOMPARE(art.hue, hue);
        // The sizes are compared first because the loop reads both lists by the same index.
        QCOMPARE(art.barWidths.size(), bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i)
            QVERIFY2(qAbs(art.barWidths.at(i) - bars.at(i)) < 1e-9, qPrintable(QString::number(i)));
        QCOMPARE(thread::placeholderArt(name), art); // the same name, the same art
    }

    void placeholderArtStaysInThirtyOneBits()
    {
        // A long name makes the hash run past its range. If it turned negative, the C++ remainder
        // would be negative too, giving a hue below 0 or a bar under 0.35. The widest bar possible
        // is 0.35 + 0.49 = 0.84, hence the bound of 0.85 below.
        const thread::PlaceholderArt art = thread::placeholderArt(QString(200, QChar(u'z')));
        QVERIFY(art.hue >= 0 && art.hue < 360);
        for (double width : art.barWidths)
            QVERIFY(width >= 0.35 && width < 0.85);
    }

    void bubbleWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("expected");
        // (1000 - 40 - 38) × 0.7 would be 645.4, so the cap of 560 applies. The phone row stays
        // under it with 376.6.
        QTest::newRow("wide window is capped") << 1000.0 << 40.0 << 560.0;
        QTest::newRow("phone") << 600.0 << 24.0 << (600.0 - 24 - 38) * 0.7;
        // 30 - 40 - 38 is negative; the width stops at 0, since a negative width makes no sense
        // for a bubble.
        QTest::newRow("narrower than the padding") << 30.0 << 40.0 << 0.0;
    }

    void bubbleWidth()
    {
        QFETCH(double, available);
        QFETCH(double, padding);
        QFETCH(double, expected);
        QCOMPARE(thread::bubbleMaxWidth(available, padding), expected);
    }

    // The target is entryY + entryHeight - 500 + 0.3 × (500 - entryHeight), then held between minY
    // and maxY. Content positions are negative here, with older entries further up.
    void goToPosition_data()
    {
        QTest::addColumn<double>("entryY");
        QTest::addColumn<double>("entryHeight");
        QTest::addColumn<double>("minY");
        QTest::addColumn<double>("maxY");
        QTest::addColumn<double>("expected");
        // Viewport 500 high: the entry's bottom 0.3 × (500 − 100) = 120 above the bottom edge.
        QTest::newRow("in the middle") << -2000.0 << 100.0 << -5000.0 << 0.0 << -2000.0 + 100 - 500 + 120;
        // Unclamped this would be -200 + 100 - 500 + 120 = -480, past the furthest position the
        // list may scroll to, so it stops at -700.
        QTest::newRow("as far as it can") << -200.0 << 100.0 << -5000.0 << -700.0 << -700.0;
        // Unclamped this would be -5280, above the start of the content, so it stops at -5000.
        QTest::newRow("oldest entry") << -5000.0 << 100.0 << -5000.0 << 0.0 << -5000.0;
    }

    void goToPosition()
    {
        QFETCH(double, entryY);
        QFETCH(double, entryHeight);
        QFETCH(double, minY);
        QFETCH(double, maxY);
        QFETCH(double, expected);
        QCOMPARE(thread::goToContentY(entryY, entryHeight, 500, minY, maxY), expected);
    }

    void revealPosition_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("expected");
        // The view shows [-1000, -500) of content it may scroll from -3000 to -200; 8 to spare.
        QTest::newRow("already in view") << -900.0 << -870.0 << -1000.0;
        // The 8 to spare is added only when the view has to move; an entry that just touches the
        // edge counts as visible and causes no scroll.
        QTest::newRow("touching the top edge") << -1000.0 << -970.0 << -1000.0;
        // The view moves up just far enough: the entry's top, -1200, less the 8 to spare.
        QTest::newRow("above") << -1200.0 << -1170.0 << -1208.0;
        // The entry's bottom with its spare 8 is at -442, which is 58 below the view's bottom at
        // -500, so the view moves from -1000 to -942.
        QTest::newRow("below") << -480.0 << -450.0 << -1000.0 + (-450 + 8 - (-500));
        // At 680 high the entry cannot fit in 500. Showing its bottom would mean -292 and hide its
        // first lines, so its top is aligned instead: -480 - 8 = -488.
        QTest::newRow("below, taller than the view") << -480.0 << 200.0 << -488.0;
        // The spare 8 would lead to -3008, which is before the content begins; the limit wins over
        // the margin.
        QTest::newRow("above the content's start") << -3000.0 << -2970.0 << -3000.0;
    }

    void revealPosition()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, expected);
        // After the entry's top and bottom come the view's position and height, the space to
        // spare, and the least and greatest scroll positions.
        QCOMPARE(thread::revealContentY(top, bottom, -1000, 500, 8, -3000, -200), expected);
    }

    // The line is the sender and time, then a colon and whatever was said: the trimmed text first,
    // then the file names, joined by commas.
    void spokenLines_data()
    {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << false << "Bo Marsh"
                              << "  Coffee later?\n"
                              << false << QStringList() << "Bo Marsh, 9:40 AM: Coffee later?";
        QTest::newRow("text and files") << false << "Bo Marsh"
                                        << "Notes" << false << QStringList{"a.pdf", "b.png"}
                                        << "Bo Marsh, 9:40 AM: Notes, a.pdf, b.png";
        // Text made only of spaces is dropped after trimming, so no stray comma stands before the
        // first file.
        QTest::newRow("files alone") << false << "Bo Marsh"
                                     << " " << false << QStringList{"a.pdf"} << "Bo Marsh, 9:40 AM: a.pdf";
        QTest::newRow("deleted") << false << "Bo Marsh"
                                 << "" << true << QStringList() << "Bo Marsh, 9:40 AM: Deleted message";
        QTest::newRow("supprimé") << true << "Bo Marsh"
                                  << "" << true << QStringList() << "Bo Marsh, 9:40 AM: Message supprimé";
        QTest::newRow("no name") << false << ""
                                 << "Hi" << false << QStringList() << "Unknown user, 9:40 AM: Hi";
        QTest::newRow("sans nom") << true << ""
                                  << "Salut" << false << QStringList() << "Utilisateur inconnu, 9:40 AM: Salut";
        // With neither text nor files the colon goes as well, so nothing is announced as if words
        // followed.
        QTest::newRow("nothing said") << false << "Bo Marsh"
                                      << "" << false << QStringList() << "Bo Marsh, 9:40 AM";
    }

    void spokenLines()
    {
        QFETCH(bool, french);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, deleted);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        // The time comes in already formatted and is used as it stands, which is why the French
        // rows also say "9:40 AM".
        QCOMPARE(thread::spokenLine(french, sender, u"9:40 AM"_s, text, deleted, files), expected);
        // MessageTexts takes attachments as maps, not names. The same expected line shows that it
        // reads "name" and leaves the file reference out of the speech.
        QVariantList attachments;
        for (const QString &name : files)
            attachments << QVariantMap{{u"name"_s, name}, {u"fileRef"_s, u"f-"_s + name}};
        QCOMPARE(MessageTexts().spokenLine(french, sender, u"9:40 AM"_s, text, deleted, attachments), expected);
    }

    // The panel is 340 by 480 at most, stands 4 from its anchor and keeps 8 from the window's
    // edges. It tries below first, then above, then the lowest place that fits.
    void popover_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<QRectF>("expected");
        // The top is the anchor's bottom plus the gap: 50 + 30 + 4 = 84. The panel then ends at
        // 564, well inside 800.
        QTest::newRow("below") << QRectF(100, 50, 40, 30) << QSizeF(1280, 800) << QRectF(100, 84, 340, 480);
        // Below would run to 734 + 480 = 1214, past the window; above starts at 216, which fits.
        QTest::newRow("near the bottom flips above")
            << QRectF(100, 700, 40, 30) << QSizeF(1280, 800) << QRectF(100, 700 - 4 - 480, 340, 480);
        // Below would end at 814 in a window of 600 and above would start at -184, so the panel
        // overlaps its anchor's height at 600 - 8 - 480 = 112.
        QTest::newRow("too short either way: bottom 8 above the window's bottom")
            << QRectF(100, 300, 40, 30) << QSizeF(1280, 600) << QRectF(100, 600 - 8 - 480, 340, 480);
        // A window of 490 leaves 490 - 16 = 474 for the panel, less than 480, so the height
        // shrinks and the top lands on the margin.
        QTest::newRow("too short, then kept 8 from the top")
            << QRectF(100, 200, 40, 30) << QSizeF(1280, 490) << QRectF(100, 8, 340, 474);
        QTest::newRow("near the right edge")
            << QRectF(1200, 50, 40, 30) << QSizeF(1280, 800) << QRectF(1280 - 8 - 340, 84, 340, 480);
        // Both sides shrink by two margins, to 300 - 16 = 284 and 400 - 16 = 384. The x then has
        // to give way from 10 to 8 to keep the right margin.
        QTest::newRow("small window shrinks the panel")
            << QRectF(10, 10, 20, 20) << QSizeF(300, 400) << QRectF(8, 8, 284, 384);
    }

    void popover()
    {
        QFETCH(QRectF, anchor);
        QFETCH(QSizeF, overlay);
        QFETCH(QRectF, expected);
        QCOMPARE(thread::popoverPlacement(anchor, overlay), expected);
    }

    // The placement has two modes. With room for the bar and a gap of 8 on the content's inner
    // side, it stands beside the content at its top. Otherwise it goes to the entry's right corner
    // and rises clear of the text. Either result is then held inside the view.
    void hoverBar_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("viewTop");
        QTest::addColumn<double>("viewBottom");
        // The lines above the content (header, forwarded label); empty when none.
        QTest::addColumn<QRectF>("header");
        QTest::addColumn<QPointF>("expected");
        // An entry 800 wide and 60 high, a bar 220 by 32; the view well around it unless told.
        QTest::newRow("after someone else's short bubble")
            << false << 38.0 << 138.0 << 18.0 << -500.0 << 500.0 << QRectF() << QPointF(146, 18);
        // 572 + 8 + 220 is exactly 800, the entry's width, and still counts as room. One more
        // unit, as in the next row, sends the bar to the corner.
        QTest::newRow("someone else's, just room")
            << false << 38.0 << 572.0 << 0.0 << -500.0 << 500.0 << QRectF() << QPointF(580, 0);
        // A wide bubble: the entry's corner, the bar's bottom 2 above the text (8 into the bubble).
        QTest::newRow("someone else's wide bubble: the entry's corner, clear of the text")
            << false << 38.0 << 573.0 << 18.0 << -500.0 << 500.0 << QRectF() << QPointF(580, -8);
        // Mine are at the right, so the bar goes on the left: 700 - 8 - 220 = 472.
        QTest::newRow("before my short bubble")
            << true << 700.0 << 800.0 << 18.0 << -500.0 << 500.0 << QRectF() << QPointF(472, 18);
        // 228 - 8 - 220 is exactly 0, the last left edge that leaves room.
        QTest::newRow("mine, just room") << true << 228.0 << 800.0 << 0.0 << -500.0 << 500.0 << QRectF()
                                         << QPointF(0, 0);
        // At 227 the bar would start at -1, so it takes the corner, x 800 - 220 = 580. The text
        // starts 8 into the bubble and the bar ends 2 above it: 0 + 8 - 2 - 32 = -26.
        QTest::newRow("my wide bubble: the entry's corner, clear of the text")
            << true << 227.0 << 800.0 << 0.0 << -500.0 << 500.0 << QRectF() << QPointF(580, -26);
        // My header's time stands at the right end, under the corner: the bar rises over it too.
        QTest::newRow("my wide bubble under its time: over the time")
            << true << 227.0 << 800.0 << 18.0 << -500.0 << 500.0 << QRectF(740, 0, 60, 18) << QPointF(580, -34);
        // This header spans 38 to 178 and the bar starts at 580, so they share no width and the
        // header does not push the bar up.
        QTest::newRow("someone else's wide bubble, the header at the left: over the text only")
            << false << 38.0 << 573.0 << 18.0 << -500.0 << 500.0 << QRectF(38, 0, 140, 18) << QPointF(580, -8);
        // The time is wider than the bubble and reaches over the bar's right end, but the bar's
        // top is at 18, where the time ends, so they only touch.
        QTest::newRow("my short bubble under a wider time: beside the bubble, under the time")
            << true << 760.0 << 800.0 << 18.0 << -500.0 << 500.0 << QRectF(740, 0, 60, 18) << QPointF(532, 18);
        // Clearing the text needs no rise here: 40 + 8 - 2 - 32 = 14 is below the entry's top, so
        // the bar stays at the top corner, 0.
        QTest::newRow("a wide bubble far down its entry: the corner")
            << false << 38.0 << 573.0 << 40.0 << -500.0 << 500.0 << QRectF() << QPointF(580, 0);
        // The view's edges: the bar never stands where the list does not show it.
        QTest::newRow("beside, the content's top out of view: moved down into it")
            << false << 38.0 << 138.0 << 18.0 << 25.0 << 500.0 << QRectF() << QPointF(146, 25);
        // The view ends at 40 and the bar is 32 high, so its top can be no lower than 8.
        QTest::newRow("beside, the entry at the view's bottom: moved up into it")
            << true << 700.0 << 800.0 << 18.0 << -500.0 << 40.0 << QRectF() << QPointF(472, 8);
        QTest::newRow("wide, the entry's top out of view: the corner moved down into it")
            << false << 38.0 << 573.0 << 18.0 << 10.0 << 500.0 << QRectF() << QPointF(580, 10);
        // The view's top asks for 50, but the bar has to end inside the entry: 60 - 32 = 28. The
        // entry's limit wins over the view's.
        QTest::newRow("wide, never below the entry")
            << true << 227.0 << 800.0 << 0.0 << 50.0 << 500.0 << QRectF() << QPointF(580, 28);
    }

    // The hover bar covers no part of the message's content when there is room beside it, none of
    // its text or header otherwise, and stands in the view.
    void hoverBar()
    {
        QFETCH(bool, mine);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, top);
        QFETCH(double, viewTop);
        QFETCH(double, viewBottom);
        QFETCH(QRectF, header);
        QFETCH(QPointF, expected);
        const QSizeF bar(220, 32);
        // Named fields keep these many doubles from being swapped unnoticed. A row without a
        // header passes a null rectangle, whose edges are equal, and the placement has to read
        // that as no header.
        const QPointF at = thread::hoverBarPlacement({.mine = mine,
                                                         .contentLeft = left,
                                                         .contentRight = right,
                                                         .contentTop = top,
                                                         .headerLeft = header.left(),
                                                         .headerRight = header.right(),
                                                         .headerTop = header.top(),
                                                         .entryWidth = 800,
                                                         .entryHeight = 60,
                                                         .viewTop = viewTop,
                                                         .viewBottom = viewBottom},
            bar);
        QCOMPARE(at, expected);
        // Beside the content when there is room: it covers none of it.
        const QRectF content(left, top, right - left, 60 - top);
        // Works out the room again from the table's numbers, so the no-overlap rule is tested
        // apart from the expected points. Rectangles that only share an edge do not intersect.
        const bool room = mine ? left - 8 - bar.width() >= 0 : right + 8 + bar.width() <= 800;
        if (room)
            QVERIFY(!QRectF(at, bar).intersects(content));
        // Nor the header, unless the view's top edge holds it down.
        if (!header.isEmpty() && at.y() > viewTop)
            QVERIFY(!QRectF(at, bar).intersects(header));
    }

    // Runs, across a system line, and the divider, as the list's model tells them while the
    // messages change.
    void threadModelFollowsChanges()
    {
        MessageListModel messages;
        MessageThreadModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(&messages);
        model.setLastReadId(QStringLiteral("b"));
        messages.show(conversation(QStringLiteral("a:bo b:bo c:sys:bo d:bo e:cy")));
        // Neighbours and the divider are looked at again once views have taken the rows in.
        QCoreApplication::processEvents();

        // Walks from the last row to row 0, so the string reads oldest first like the scripts,
        // with H for an entry that shows its author's header.
        const auto headers = [&] {
            QString out;
            for (int row = model.rowCount() - 1; row >= 0; --row)
                out += model.data(model.index(row, 0), MessageThreadModel::ShowHeaderRole).toBool() ? u'H' : u'.';
            return out;
        };
        // Oldest first: d compares itself with the system line, whose author is bo too.
        QCOMPARE(headers(), QStringLiteral("H...H"));
        // b was read last and c is a system line, so the divider goes before d.
        QCOMPARE(model.dividerBeforeId(), QStringLiteral("d"));
        QVERIFY(model.data(model.index(model.rowOf(QStringLiteral("d")), 0), MessageThreadModel::NewMessagesBeforeRole)
                    .toBool());

        // A message of cy arrives between: d now opens a run, and tells the list so.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // x lands at row 2, behind e at 0 and d at 1. d keeps its row, so the row numbers the spy
        // noted can still be compared afterwards.
        QList<ChatMessage> next = conversation(QStringLiteral("a:bo b:bo c:sys:bo x:cy d:bo e:cy"));
        messages.show(next);
        QCoreApplication::processEvents();
        QCOMPARE(headers(), QStringLiteral("H..HHH"));
        QCOMPARE(model.dividerBeforeId(), QStringLiteral("x"));
        // It is not enough that the model now answers differently: a view asks again only when
        // told, so one of the signals has to name d's row and the header role.
        bool dTold = false;
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            const QModelIndex at = signal.at(0).toModelIndex();
            dTold = dTold
                || (at.row() == model.rowOf(QStringLiteral("d"))
                    && signal.at(2).value<QList<int>>().contains(MessageThreadModel::ShowHeaderRole));
        }
        QVERIFY(dTold);

        // It goes again: d follows the system line of bo once more, and says so with the value a
        // view reads when it is told.
        std::optional<bool> dSaid;
        // The value is read inside the handler, as a view does. A signal sent before the model had
        // settled would leave the old value, true, in dSaid.
        const auto listening = connect(&model, &QAbstractItemModel::dataChanged, &model,
            [&](const QModelIndex &topLeft, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(MessageThreadModel::ShowHeaderRole)
                    && topLeft.data(MessageListModel::IdRole).toString() == u"d")
                    dSaid = topLeft.data(MessageThreadModel::ShowHeaderRole).toBool();
            });
        // Index 3 is x in the oldest-first list, so this restores the first conversation.
        next.removeAt(3);
        messages.show(next);
        QCoreApplication::processEvents();
        disconnect(listening);
        // The optional separates the two ways to fail: empty means that d was not told at all,
        // true that it was told too soon.
        QCOMPARE(dSaid, std::optional<bool>(false));
        QCOMPARE(headers(), QStringLiteral("H...H"));
        QCOMPARE(model.dividerBeforeId(), QStringLiteral("d"));

        // The member reads on: no divider.
        model.setLastReadId(QStringLiteral("e"));
        QCOMPARE(model.dividerBeforeId(), QString());
        QCOMPARE(model.rowOf(QStringLiteral("nope")), -1);
    }

    // A view learns of new rows in its own rowsInserted handler, which runs after the model's.
    // A neighbour or divider change told from inside the model's handler would reach the view's
    // delegate that stood at that row before the insert, and stay on it once the rows moved (two
    // "New messages" dividers on screen). They are told only after every view took the rows in.
    void rolesAreToldAfterViewsTookTheRowsIn()
    {
        MessageListModel messages;
        MessageThreadModel model;
        model.setRows(&messages);
        model.setLastReadId(QStringLiteral("b"));
        messages.show(conversation(QStringLiteral("a:bo b:bo c:me")));
        QCoreApplication::processEvents();
        bool viewBehind = false;
        QList<QString> toldTooEarly;
        // Between this signal and the rowsInserted handler below, the flag says that a view has
        // not taken the rows in yet. Qt calls handlers in the order of their connection, so that
        // handler, connected after setRows(), stands where a view's would.
        connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model, [&] { viewBehind = true; });
        connect(&model, &QAbstractItemModel::rowsInserted, &model, [&] { viewBehind = false; });
        connect(&model, &QAbstractItemModel::dataChanged, &model, [&](const QModelIndex &at) {
            if (viewBehind)
                toldTooEarly.append(at.data(MessageListModel::IdRole).toString());
        });
        // d arrives as row 0 and pushes c to row 1, so a change told too early for row 0 would
        // reach the delegate of c.
        messages.show(conversation(QStringLiteral("a:bo b:bo c:me d:cy")));
        QCoreApplication::processEvents();
        QCOMPARE(toldTooEarly, QList<QString>());
        QCOMPARE(model.dividerBeforeId(), QStringLiteral("d"));
        // An empty list of early signals would also result from a model that missed the change, so
        // the outcome is checked too: the divider is on the new row and not on the one it
        // displaced.
        QVERIFY(model.data(model.index(0, 0), MessageThreadModel::NewMessagesBeforeRole).toBool());
        QVERIFY(!model.data(model.index(1, 0), MessageThreadModel::NewMessagesBeforeRole).toBool());
    }

    void replyQuote()
    {
        MessageListModel messages;
        MessageThreadModel model;
        model.setRows(&messages);
        QList<ChatMessage> list = conversation(QStringLiteral("a:bo b:cy"));
        // With only spaces for text, the quote has nothing to show but the attachment's name,
        // which is what the reply below expects.
        list[1].text = QStringLiteral("   ");
        list[1].attachments = {MessageAttachment{QStringLiteral("f1"), QStringLiteral("plan.pdf")}};
        messages.show(list);
        ChatThreadHost host;
        // The thread is set by property name, the way a QML binding would set it.
        host.setProperty("thread", QVariant::fromValue(&model));
        QSignalSpy replies(&host, &ChatThreadHost::replyQuoteChanged);

        host.cancelReply(); // nothing to cancel: nothing said
        QCOMPARE(replies.size(), 0);
        host.startReply(QStringLiteral("b"));
        const QuotedMessage quote = host.replyQuote();
        QVERIFY(quote.valid());
        QCOMPARE(quote.messageId, QStringLiteral("b"));
        QCOMPARE(quote.text, QStringLiteral("plan.pdf"));
        QCOMPARE(quote.authorName, QStringLiteral("cy"));
        host.startReply(QStringLiteral("unknown")); // not loaded: the reply stays
        QCOMPARE(host.replyQuote().messageId, QStringLiteral("b"));
        host.cancelReply();
        QVERIFY(!host.replyQuote().valid());
        QCOMPARE(host.replyQuote(), QuotedMessage());
        // One change from starting the reply and one from cancelling it; the cancel with no reply
        // and the unknown id added none.
        QCOMPARE(replies.size(), 2);
    }

    void goToMessageHighlightsForAMoment()
    {
        MessageListModel messages;
        MessageThreadModel model;
        model.setRows(&messages);
        messages.show(conversation(QStringLiteral("a:bo b:cy c:bo")));
        ChatThreadHost host;
        host.setProperty("thread", QVariant::fromValue(&model));
        QSignalSpy scrolls(&host, &ChatThreadHost::scrollRequested);

        // An id that is not loaded is refused as a whole: no scroll is asked for and no highlight
        // is set.
        QVERIFY(!host.goToMessage(QStringLiteral("not-loaded")));
        QCOMPARE(scrolls.size(), 0);
        QCOMPARE(host.highlightedId(), QString());

        // The clock starts before the call, so the wait of 800 ms below falls about halfway
        // through the first highlight.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(host.goToMessage(QStringLiteral("a")));
        QCOMPARE(scrolls.size(), 1);
        QCOMPARE(scrolls.at(0).at(0).toInt(), 2); // newest first: the oldest is the last row
        QCOMPARE(host.highlightedId(), QStringLiteral("a"));

        // A second go restarts the period: the highlight ends 1600 ms after it, not the first.
        QTRY_VERIFY(clock.elapsed() >= 800);
        QCOMPARE(host.highlightedId(), QStringLiteral("a"));
        QElapsedTimer second;
        second.start();
        QVERIFY(host.goToMessage(QStringLiteral("b")));
        QCOMPARE(host.highlightedId(), QStringLiteral("b"));
        // Had the first period kept running, the highlight would end about 800 ms after the second
        // go, and the lower bound below would catch it. The 5000 ms limit only leaves slack for a
        // slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(host.highlightedId(), QString(), 5000);
        // A coarse timer may fire up to 5 % early: 1520 ms is still the second period's end.
        QVERIFY2(second.elapsed() >= 1520, qPrintable(QString::number(second.elapsed())));
    }
};

// The test class is declared in a .cpp, so its moc output has to be included in the same file,
// after the class.
VESK_TEST_MAIN(TestMessageThread)
#include "tst_message_thread.moc"
