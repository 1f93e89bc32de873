// Message text: the runs of a body, custom emojis, the accent folding and search matches, the
// rich text the view shows (its document positions, copying, link taps), the link gate to the
// browser and the preview loader over the stand-in (late and out-of-order answers).
#include "await.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "core/config/app_config.h"
#include "core/text/text_direction.h"
#include "features/chat/data/link_preview_repository.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/messages/link_preview_loader.h"
#include "features/chat/presentation/messages/message_links.h"
#include "features/chat/presentation/messages/message_text.h"
#include "features/chat/presentation/messages/message_text_layout.h"
#include "features/chat/presentation/messages/message_text_part_list.h"
#include "features/chat/presentation/page/chat_texts.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"
#include "watched_storage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <stdexcept>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;

using Runs = QList<MessageRun>;
// These declarations let the types be stored as cells of the test tables and fetched back by
// QFETCH.
Q_DECLARE_METATYPE(vesk::MessageRun)
Q_DECLARE_METATYPE(QList<Runs>)
Q_DECLARE_METATYPE(vesk::LinkOpenResult)

namespace {

// Text goes through UTF-8 here and in the two helpers below, so rows can hold accents and emojis
// directly in their literals.
MessageRun plain(const char *text)
{
    return {MessageRunKind::plain, QString::fromUtf8(text)};
}
MessageRun run(MessageRunKind kind, const char *text)
{
    return {kind, QString::fromUtf8(text)};
}
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// Remembers what it was asked to open and answers as told.
class RecordingOpener final : public LinkOpener {
public:
    enum class Answer { yes, no, raise };
    Answer answer = Answer::yes;
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        // The address is recorded before the answer is given, so the list also holds what was
        // refused or ended in an exception.
        opened.append(url);
        if (answer == Answer::raise)
            throw std::runtime_error("no browser");
        return answer == Answer::yes;
    }
};

const QString kApi = QStringLiteral("/api/v1");

} // namespace

class TestMessageText : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> service;
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiClient> client;
    // A plain pointer to this member is installed as the process-wide opener, so it has to live as
    // long as it is installed. cleanup() takes it out after each case.
    RecordingOpener opener;

private slots:
    void init()
    {
        // Assigning a new value clears the recorded addresses and sets the answer back to yes, so
        // no case sees what an earlier one opened.
        opener = RecordingOpener();
        installLinkOpener(&opener);
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        session = std::make_unique<Session>();
        // The session is opened before the client is built on it. Code that asks for the current
        // user in this test gets the same id, "me".
        QVERIFY(session->open(test::memberToken(QStringLiteral("me"))));
        client = std::make_unique<ApiClient>(AppConfig(service->apiBaseUrl().toString()), session.get());
    }

    void cleanup() { installLinkOpener(nullptr); }

    void parsesRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Runs>("runs");
        using K = MessageRunKind;
        QTest::newRow("empty") << QString() << Runs{};
        QTest::newRow("plain") << U("hello there") << Runs{plain("hello there")};
        // A fence without a partner is dropped, but the text on its two sides stays as two plain
        // runs that are not merged.
        QTest::newRow("single fence disappears") << U("a```b") << Runs{plain("a"), plain("b")};
        QTest::newRow("fenced block") << U("```code```") << Runs{run(K::code, "code")};
        // Nothing between two fences gives no run at all, whereas blanks between them, as in the
        // next row, give a code run with empty text.
        QTest::newRow("empty fence pair") << U("``````") << Runs{};
        QTest::newRow("fences around blanks") << U("```  \n ```") << Runs{run(K::code, "")};
        QTest::newRow("fence keeps inner lines, trims around")
            << U("see ```\n  int a;\n  int b;\n``` done")
            << Runs{plain("see "), run(K::code, "int a;\n  int b;"), plain(" done")};
        // The first two fences pair up around "a". The third has no partner and disappears, and
        // what follows it is read as ordinary markup, so "c" comes out bold.
        QTest::newRow("text after an unmatched second fence is scanned")
            << U("```a``` b ```**c**") << Runs{run(K::code, "a"), plain(" b "), run(K::bold, "c")};
        QTest::newRow("stars inside inline code stay")
            << U("run `a**b**c` now") << Runs{plain("run "), run(K::code, "a**b**c"), plain(" now")};
        QTest::newRow("bold and italic") << U("**bold** and *it*")
                                         << Runs{run(K::bold, "bold"), plain(" and "), run(K::italic, "it")};
        QTest::newRow("struck through, markers gone")
            << U("was ~~wrong~~ right") << Runs{plain("was "), run(K::strike, "wrong"), plain(" right")};
        // Markers without a matching partner are kept as text, and the whole line stays a single
        // plain run.
        QTest::newRow("lone markers stay") << U("2 * 3 ** 4 ~ `x") << Runs{plain("2 * 3 ** 4 ~ `x")};
        QTest::newRow("inline code does not cross lines") << U("`a\nb`") << Runs{plain("`a\nb`")};
        // Closing punctuation is taken off the link and becomes a plain run of its own, so a tap
        // does not open an address with the full stop in it.
        QTest::newRow("link ends before a full stop")
            << U("see https://x.test/a.") << Runs{plain("see "), run(K::link, "https://x.test/a"), plain(".")};
        QTest::newRow("link ends before a closing parenthesis")
            << U("(http://x.test/a)") << Runs{plain("("), run(K::link, "http://x.test/a"), plain(")")};
        QTest::newRow("capital link start") << U("HTTPS://X.test") << Runs{run(K::link, "HTTPS://X.test")};
        QTest::newRow("www link") << U("go www.x.test!") << Runs{plain("go "), run(K::link, "www.x.test"), plain("!")};
        QTest::newRow("link stops at quote and angle")
            << U("<https://x.test/a>\"") << Runs{plain("<"), run(K::link, "https://x.test/a"), plain(">\"")};
        QTest::newRow("address inside a link wins")
            << U("https://x.test/u/ada@x.test") << Runs{run(K::link, "https://x.test/u/"), run(K::email, "ada@x.test")};
        QTest::newRow("mailto address") << U("write mailto:bo@y.org")
                                        << Runs{plain("write "), run(K::email, "mailto:bo@y.org")};
        QTest::newRow("bold then link") << U("**see** https://x.test")
                                        << Runs{run(K::bold, "see"), plain(" "), run(K::link, "https://x.test")};
        // The stars at the end belong to the address. Reading them as italic would cut the link
        // and change where it leads.
        QTest::newRow("stars of a link are not italic")
            << U("*a* https://x.test/*b*") << Runs{run(K::italic, "a"), plain(" "), run(K::link, "https://x.test/*b*")};
        // The bold markers are the two stars nearest to the "x" on each side, so one outer star is
        // left over as plain text at each end.
        QTest::newRow("triple star") << U("***x***") << Runs{plain("*"), run(K::bold, "x"), plain("*")};
    }

    void parsesRuns()
    {
        QFETCH(QString, text);
        QFETCH(Runs, runs);
        QCOMPARE(parseMessageRuns(text), runs);
    }

    void runsCompareByKindAndText()
    {
        const MessageRun a = run(MessageRunKind::bold, "x");
        QCOMPARE(a, run(MessageRunKind::bold, "x"));
        QVERIFY(a != run(MessageRunKind::italic, "x"));
        // Runs that compare equal must also hash equal, otherwise they could not be used as keys
        // in hashed containers.
        QCOMPARE(qHash(a), qHash(run(MessageRunKind::bold, "x")));
        QString printed;
        // The temporary QDebug ends with this statement, so the string is complete on the next
        // line. The stream may leave a trailing space, hence the trimming there.
        QDebug(&printed) << a;
        QCOMPARE(printed.trimmed(), QStringLiteral("MessageRun(bold, \"x\")"));
    }

    void cutsCustomEmojis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<Runs>("runs");
        using K = MessageRunKind;
        const QStringList known{U("party_time"), U("ab"), U("shipit")};
        QTest::newRow("no codes known") << U(":party_time:") << QStringList() << Runs{plain(":party_time:")};
        QTest::newRow("known code") << U("so :party_time: now") << known
                                    << Runs{plain("so "), run(K::customEmoji, "party_time"), plain(" now")};
        QTest::newRow("unknown code stays text") << U("a :nope: b") << known << Runs{plain("a :nope: b")};
        QTest::newRow("shortest code") << U(":ab:") << known << Runs{run(K::customEmoji, "ab")};
        // "Ab" is put in the known set on purpose: the code is refused for its form and not
        // because it is unknown. The row with 33 letters does the same for the length.
        QTest::newRow("capital letters never") << U(":Ab:") << QStringList{U("Ab")} << Runs{plain(":Ab:")};
        const QString longCode(33, QLatin1Char('a'));
        QTest::newRow("longer than 32 never")
            << (QLatin1Char(':') + longCode + QLatin1Char(':')) << QStringList{longCode}
            << Runs{{K::plain, QLatin1Char(':') + longCode + QLatin1Char(':')}};
        QTest::newRow("two in a row") << U(":ab::shipit:") << known
                                      << Runs{run(K::customEmoji, "ab"), run(K::customEmoji, "shipit")};
        // Only plain runs are searched for codes. The same ":ab:" stays text inside code and bold,
        // and becomes an emoji in the last run.
        QTest::newRow("not inside code or bold")
            << U("`:ab:` **:ab:** :ab:") << known
            << Runs{run(K::code, ":ab:"), plain(" "), run(K::bold, ":ab:"), plain(" "), run(K::customEmoji, "ab")};
    }

    void cutsCustomEmojis()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, known);
        QFETCH(Runs, runs);
        // The emoji step works on runs that are already parsed, so markup is settled before any
        // code is cut out.
        QCOMPARE(withCustomEmojis(parseMessageRuns(text), QSet<QString>(known.begin(), known.end())), runs);
    }

    void splitsIntoParts_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<QList<Runs>>("parts");
        using K = MessageRunKind;
        // Parts of 10 characters.
        QTest::newRow("fits: one part, unchanged")
            << Runs{plain("short "), run(K::bold, "one")} << QList<Runs>{{plain("short "), run(K::bold, "one")}};
        // The first ten characters are "ab", "cd" and "efgh" with two breaks between them. The cut
        // is made at the second break, which is dropped, and the nine characters left fit in one
        // part.
        QTest::newRow("at the last line break that fits, which goes")
            << Runs{plain("ab\ncd\nefghij\nkl")} << QList<Runs>{{plain("ab\ncd")}, {plain("efghij\nkl")}};
        // The space inside the bold run would also fit within ten characters, but a line break is
        // preferred even when it lies in an earlier run. What remains, 3 + 7 characters, fills the
        // second part exactly.
        QTest::newRow("at a line break of an earlier run rather than a space of this one") << Runs{plain("abc\nde "),
            run(K::bold, "fg hijk")} << QList<Runs>{{plain("abc")}, {plain("de "), run(K::bold, "fg hijk")}};
        // Unlike a line break, the space at a cut is kept at the end of its part. "three fours"
        // has 11 characters, one too many, so it is cut again after "three ".
        QTest::newRow("after a space without a line break") << Runs{
            plain("one two three fours")} << QList<Runs>{{plain("one two ")}, {plain("three ")}, {plain("fours")}};
        QTest::newRow("a word longer than a part: where the part is full")
            << Runs{plain("abcdefghijklmnop")} << QList<Runs>{{plain("abcdefghij")}, {plain("klmnop")}};
        // The emoji takes two code units, the tenth and the eleventh. A cut after ten would
        // separate them, so the part ends after nine.
        QTest::newRow("never inside a surrogate pair")
            << Runs{plain("abcdefghi😀xyz")} << QList<Runs>{{plain("abcdefghi")}, {plain("😀xyz")}};
        // Three places are left after "abcdef ", but a word is only cut when it is longer than a
        // whole part, so the eight letters move on together.
        QTest::newRow("a begun part is not cut inside a word") << Runs{
            plain("abcdef "), run(K::bold, "ghijklmn")} << QList<Runs>{{plain("abcdef ")}, {run(K::bold, "ghijklmn")}};
        // The link has 16 characters and exceeds the limit of ten even on its own. It stays whole
        // all the same, so a part can be longer than the limit.
        QTest::newRow("a link is never cut: it goes to the next part") << Runs{plain("see "),
            run(K::link, "https://x.test/a")} << QList<Runs>{{plain("see ")}, {run(K::link, "https://x.test/a")}};
        QTest::newRow("an emoji code is never cut") << Runs{plain("abcdefgh"), run(K::customEmoji, "party")}
                                                    << QList<Runs>{{plain("abcdefgh")}, {run(K::customEmoji, "party")}};
        QTest::newRow("code keeps its kind across the cut") << Runs{
            run(K::code, "line one\nline two")} << QList<Runs>{{run(K::code, "line one")}, {run(K::code, "line two")}};
        // The cut falls on the final line break, which is dropped. Nothing is left after it, and
        // no empty part may be added.
        QTest::newRow("a line break ending a part leaves no empty part")
            << Runs{plain("abcdefghij\n")} << QList<Runs>{{plain("abcdefghij")}};
    }

    void splitsIntoParts()
    {
        QFETCH(Runs, runs);
        QFETCH(QList<Runs>, parts);
        QCOMPARE(splitIntoParts(runs, 10), parts);
    }

    // A long body: the first part's layout reads it and the others take their part from it.
    void aLongBodyStandsInParts()
    {
        QStringList lines;
        for (int n = 0; n < 400; ++n)
            lines.append(QStringLiteral("Line %1 of the notes, with **a bold word** and `some code`.").arg(n));
        const QString body = lines.join(QLatin1Char('\n'));
        MessageTextLayout first;
        first.setText(body);
        const int parts = first.partCount();
        QVERIFY(parts > 5);
        // The layout that holds the text reports the whole body as its shown text, not just its
        // first part; only the markers are missing.
        QCOMPARE(first.shownText(), QString(body).remove(QStringLiteral("**")).remove(QLatin1Char('`')));

        // Loads the rich text into a document, as a view would, and brings line separators back to
        // newlines so that it can be compared with the shown text.
        const auto plainOf = [](const QString &html) {
            QTextDocument document;
            document.setHtml(html);
            return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
        };
        QStringList shown{plainOf(first.html())};
        QCOMPARE(first.partText(0), shown.constFirst());
        for (int part = 1; part < parts; ++part) {
            MessageTextLayout other;
            // This layout gets no text of its own, only a source and a part number. It depends on
            // the first layout, which outlives it here.
            other.setSource(&first);
            other.setPart(part);
            QCOMPARE(other.partCount(), parts);
            shown.append(plainOf(other.html()));
            // For a layout with a source, the shown text is its own part only. The source must
            // give the same text for that part number.
            QCOMPARE(other.shownText(), shown.constLast());
            QCOMPARE(first.partText(part), shown.constLast());
        }
        // The limit holds strictly here because the body contains no links or emoji codes, which
        // could make a part longer. Joining with newlines afterwards restores the breaks dropped
        // at the cuts.
        for (const QString &part : std::as_const(shown))
            QVERIFY(part.size() <= MessageTextLayout::partLength);
        // Each part ends where a line did.
        QCOMPARE(shown.join(QLatin1Char('\n')), first.shownText());
        // A short text again: one part.
        first.setText(QStringLiteral("Short now."));
        QCOMPARE(first.partCount(), 1);
        QCOMPARE(first.partText(0), QStringLiteral("Short now."));
        // A part number past the end gives an empty string, so a caller still holding an old
        // number after the text became shorter gets nothing to show.
        QCOMPARE(first.partText(1), QString());
    }

    void placesPartsByHeight_data()
    {
        QTest::addColumn<QList<qreal>>("estimates");
        QTest::addColumn<QList<qreal>>("measured"); // negative: not measured
        QTest::addColumn<QList<qreal>>("heights");
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::addColumn<QList<int>>("meeting");
        // The parts start at 0, 100 and 200 and end at 250. The band from 150 to 210 therefore
        // touches the second and the third. In the next row the scale is 200 / 100 = 2, and the
        // band ends exactly where the second part starts, which does not count as meeting it.
        QTest::newRow("estimates alone") << QList<qreal>{100, 100, 50} << QList<qreal>{-1, -1, -1}
                                         << QList<qreal>{100, 100, 50} << 150.0 << 210.0 << QList<int>{1, 2};
        // The measured part was twice its estimate: so are the others taken to be.
        QTest::newRow("scaled by what was measured") << QList<qreal>{100, 100, 50} << QList<qreal>{200, -1, -1}
                                                     << QList<qreal>{200, 200, 100} << 0.0 << 200.0 << QList<int>{0};
        // The scale is 80 / 100, so all three are 80 high. The band from 80 to 160 only touches
        // the edges of the outer two, and just the middle part meets it.
        QTest::newRow("measured where made") << QList<qreal>{100, 100, 100} << QList<qreal>{-1, 80, -1}
                                             << QList<qreal>{80, 80, 80} << 80.0 << 160.0 << QList<int>{1};
        QTest::newRow("a band past the end") << QList<qreal>{100, 100} << QList<qreal>{-1, -1} << QList<qreal>{100, 100}
                                             << 300.0 << 400.0 << QList<int>{};
        QTest::newRow("a band above the start") << QList<qreal>{100, 100} << QList<qreal>{-1, -1}
                                                << QList<qreal>{100, 100} << -300.0 << -10.0 << QList<int>{};
        // The tops are 0, 100 and 100. The first part ends where the band starts and is left out,
        // while the part without height standing on that edge is included, so it can still be made
        // and measured.
        QTest::newRow("an empty part where the band starts")
            << QList<qreal>{100, 0, 100} << QList<qreal>{-1, -1, -1} << QList<qreal>{100, 0, 100} << 100.0 << 150.0
            << QList<int>{1, 2};
    }

    // Where the parts of a long text stand before they are made, and which meet a band.
    void placesPartsByHeight()
    {
        QFETCH(QList<qreal>, estimates);
        QFETCH(QList<qreal>, measured);
        QFETCH(QList<qreal>, heights);
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        QFETCH(QList<int>, meeting);
        MessageTextPartHeights plan;
        plan.reset(estimates);
        for (int i = 0; i < measured.size(); ++i) {
            // measure() tells whether the heights changed: true for the first measurement and
            // false when the same value is given again further down.
            if (measured.at(i) >= 0)
                QVERIFY(plan.measure(i, measured.at(i)));
        }
        // The running sum is the expected top of each part, and after the loop the expected total,
        // so gaps and overlaps would both show.
        qreal top = 0;
        for (int i = 0; i < heights.size(); ++i) {
            QCOMPARE(plan.heightOf(i), heights.at(i));
            QCOMPARE(plan.top(i), top);
            top += heights.at(i);
        }
        QCOMPARE(plan.total(), top);
        QCOMPARE(plan.meeting(from, to), meeting);
        // Measured again at the same height, nothing moves; forgotten, the estimates stand.
        for (int i = 0; i < measured.size(); ++i) {
            if (measured.at(i) >= 0)
                QVERIFY(!plan.measure(i, measured.at(i)));
        }
        plan.forgetMeasured();
        for (int i = 0; i < estimates.size(); ++i)
            QCOMPARE(plan.heightOf(i), estimates.at(i));
    }

    void foldsAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // A ligature becomes one letter, "o" for the first and "a" for the second, not two. That
        // keeps the folded text as long as the original here.
        QTest::newRow("ligatures to one letter") << U("Œuvre Æther") << U("ouvre ather");
        QTest::newRow("whole table") << U("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ") << U("aaaaaaceeeeiiiinooooouuuuyyoa");
        QTest::newRow("capitals") << U("ÉCOLE Ça") << U("ecole ca");
        // Letters outside the table stay as they are, so a search for "strasse" does not find
        // "straße".
        QTest::newRow("others kept") << U("straße ø 😀") << U("straße ø 😀");
    }

    void foldsAccents()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(normalizeForSearch(text), folded);
    }

    void findsSearchMatches_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("case and accents") << U("Café CRÈME au café") << U("cafe") << QStringList{U("Café"), U("café")};
        QTest::newRow("term trimmed") << U("a crème b") << U("  CREME ") << QStringList{U("crème")};
        QTest::newRow("blank term") << U("a b") << U("  ") << QStringList{};
        // The search goes on behind the end of a match: "aaaa" gives matches at 0 and 2, and none
        // at 1.
        QTest::newRow("no overlap") << U("aaaa") << U("aa") << QStringList{U("aa"), U("aa")};
        // "İ" lower-cases to "i" and a combining dot: positions after it shift in the folded text.
        QTest::newRow("after a character that lengthens")
            << U("İstanbul et Istanbul") << U("istanbul") << QStringList{U("Istanbul")};
        // The match covers only the "i" of the two folded characters. It is mapped back to the
        // whole original character, since half of one cannot be marked.
        QTest::newRow("inside a lengthened character") << U("xİy") << U("i") << QStringList{U("İ")};
        // The emoji counts as two code units, so the match starts at 3. Spans are positions in
        // code units, as mid() expects them.
        QTest::newRow("after an emoji") << U("😀 Élan") << U("elan") << QStringList{U("Élan")};
    }

    void findsSearchMatches()
    {
        QFETCH(QString, piece);
        QFETCH(QString, term);
        QFETCH(QStringList, matches);
        QStringList found;
        for (const TextSpan &span : searchMatches(piece, term)) {
            // mid() silently shortens a span that runs past the end, so the bounds are checked
            // first; otherwise a wrong length could still give the right text.
            QVERIFY(span.start >= 0 && span.length > 0 && span.start + span.length <= piece.size());
            found.append(piece.mid(span.start, span.length));
        }
        QCOMPARE(found, matches);
    }

    void opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("text");
        // The answer travels through the table as an int and is turned back into the enum before
        // the opener uses it.
        QTest::addColumn<int>("answer");
        QTest::addColumn<LinkOpenResult>("result");
        QTest::addColumn<bool>("handedOver");
        const int yes = int(RecordingOpener::Answer::yes);
        const int no = int(RecordingOpener::Answer::no);
        const int raise = int(RecordingOpener::Answer::raise);
        QTest::newRow("https") << U("https://x.test/a?b=1") << yes << LinkOpenResult::opened << true;
        QTest::newRow("http") << U("http://x.test") << yes << LinkOpenResult::opened << true;
        QTest::newRow("scheme in capitals") << U("HTTPS://X.test/a") << yes << LinkOpenResult::opened << true;
        // "failed" means the opener was asked and did not open the address, while "blocked" means
        // it was not asked at all. The last column tells the two apart.
        QTest::newRow("system refuses") << U("https://x.test") << no << LinkOpenResult::failed << true;
        // The exception must not get out of open(). It is turned into the same result as a
        // refusal.
        QTest::newRow("opener throws") << U("https://x.test") << raise << LinkOpenResult::failed << true;
        QTest::newRow("no scheme") << U("www.x.test") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("mail") << U("mailto:ada@x.test") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("file") << U("file:///etc/passwd") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("file transfer") << U("ftp://x.test/f") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("script") << U("javascript:alert(1)") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("our own links") << U("quenorlinkvesk://meet/1") << yes << LinkOpenResult::blocked << false;
        QTest::newRow("empty") << QString() << yes << LinkOpenResult::blocked << false;
        QTest::newRow("unparsable") << U("http://[::1") << yes << LinkOpenResult::blocked << false;
    }

    void opensOnlyWebAddresses()
    {
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(LinkOpenResult, result);
        QFETCH(bool, handedOver);
        opener.answer = RecordingOpener::Answer(answer);
        QCOMPARE(MessageLinkLauncher().open(text), result);
        QCOMPARE(opener.opened.size(), handedOver ? 1 : 0);
        // Four characters are enough to cover both accepted schemes, http and https.
        if (handedOver)
            QCOMPARE(opener.opened.first().scheme().toLower().left(4), QStringLiteral("http"));
    }

    // The view's document must hold exactly one character per shown character (an emoji picture
    // is one): code boxes, selection copy and anchors all count on it.
    void confinesDirectionControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confined");
        QTest::newRow("no controls: unchanged")
            << U("plain \u05E9\u05DC\u05D5\u05DD") << U("plain \u05E9\u05DC\u05D5\u05DD");
        // U+202E, which forces right-to-left order, is replaced by the isolate U+2067, and the
        // missing closer U+2069 is added at the end. The effect then stops where the text stops.
        QTest::newRow("override left open") << U("a\u202Egnp.exe") << U("a\u2067gnp.exe\u2069");
        QTest::newRow("embedding closed") << U("\u202Bx\u202Cy") << U("\u2067x\u2069y");
        // Closers with nothing open are removed. Kept, they could close an isolate that the
        // surrounding text has opened.
        QTest::newRow("closer of nothing dropped") << U("\u2069\u202Cx") << U("x");
        // Two isolates were left open, so two closers are added, one for each.
        QTest::newRow("isolates kept and closed") << U("\u2068a\u2066b") << U("\u2068a\u2066b\u2069\u2069");
    }

    void confinesDirectionControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, confined);
        QCOMPARE(confineDirection(text), confined);
        // Confining a text twice changes nothing more, so it does no harm when a text passes
        // through several places that do it.
        QCOMPARE(confineDirection(confined), confined);
        // A name without direction controls is returned as it is, with no invisible characters
        // around it.
        QCOMPARE(isolateDirection(QStringLiteral("Ada")), QStringLiteral("Ada"));
    }

    // An override inside a message or a name reverses nothing: neither what follows it inside,
    // nor the text around the name.
    void anOverrideReversesNothing()
    {
        // Left as written, the override would display this name as "photoexe.png" and hide what
        // kind of file it is.
        const QString spoof = U("photo\u202Egnp.exe");
        const ChatTexts texts;
        QCOMPARE(texts.fileName(spoof), U("photo\u2067gnp.exe\u2069"));
        // Two closers stand together after the name: the first ends the U+2067 that replaced the
        // override, the second the U+2068 put around the whole name, so the words after it keep
        // their direction.
        QCOMPARE(texts.hiddenMessage(false, U("Bo\u202Eab")), U("\u201C\u2068Bo\u2067ab\u2069\u2069\u201D was hidden"));
        // Only the name with a control is wrapped. The separator and "cd" stand outside the
        // isolate and keep their order.
        QCOMPARE(texts.title(false, QString(), false,
                     {QVariant::fromValue(Person{QStringLiteral("u1"), U("\u202Eab")}),
                         QVariant::fromValue(Person{QStringLiteral("u2"), QStringLiteral("cd")})}),
            U("\u2068\u2067ab\u2069\u2069, cd"));
        Conversation typing;
        typing.participants = {Person{QStringLiteral("u1"), U("\u202Eab")}};
        QCOMPARE(
            texts.typingLine(false, {QStringLiteral("u1")}, typing), U("\u2068\u2067ab\u2069\u2069 is typing\u2026"));

        MessageTextLayout layout;
        layout.setText(U("see \u202Egnp.exe"));
        QCOMPARE(layout.shownText(), U("see \u2067gnp.exe\u2069"));
        QTextDocument document;
        document.setHtml(layout.html());
        QVERIFY(!document.toPlainText().contains(QChar(0x202E)));
    }

    void layoutPositionsMatchTheDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The pair "\r\n" becomes one newline. Left as two characters, it would shift the
        // positions after it.
        QTest::newRow("spaces and lines kept") << U("a  b\n\n  c\r\nd") << U("a  b\n\n  c\nd");
        QTest::newRow("markup dropped") << U("**b** *i* ~~s~~ `c`") << U("b i s c");
        QTest::newRow("markup characters escaped") << U("<b>&amp; \"q\"</b>") << U("<b>&amp; \"q\"</b>");
        // The newline in front of the opening fence stays, while those just inside the fences are
        // trimmed, so the code starts directly on the next line.
        QTest::newRow("links and fence") << U("see https://x.test/a?b=1&c=2 or a@b.test\n```\nx < y\n```")
                                         << U("see https://x.test/a?b=1&c=2 or a@b.test\nx < y");
        QTest::newRow("unknown emoji code as written") << U("hi :nope: :shipit:") << U("hi :nope: :shipit:");
    }

    void layoutPositionsMatchTheDocument()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        MessageTextLayout layout;
        layout.setText(text);
        // The term is set so that marking its matches is covered as well: it must not add or
        // remove characters in the document.
        layout.setSearchTerm(QStringLiteral("b"));
        QCOMPARE(layout.shownText(), shown);
        QTextDocument document;
        document.setHtml(layout.html());
        QString plain = document.toPlainText();
        plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
        plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QCOMPARE(plain, shown);
        for (const QVariant &span : layout.codeSpans()) {
            const QVariantMap range = span.toMap();
            const int start = range.value(QStringLiteral("start")).toInt();
            const int end = range.value(QStringLiteral("end")).toInt();
            QTextCursor cursor(&document);
            // charFormat() describes the character before the cursor, so start + 1 reads the
            // format of the first character of the code span.
            cursor.setPosition(start + 1);
            QVERIFY2(cursor.charFormat().fontFamilies().toStringList().contains(QStringLiteral("monospace")),
                qPrintable(layout.textBetween(start, end)));
        }
    }

    void showsKnownEmojisAsPictures()
    {
        service->route("GET", kApi + QStringLiteral("/custom-emojis"), [](const Request &) {
            return Reply::json(QJsonArray{
                QJsonObject{{QStringLiteral("id"), U("e1")}, {QStringLiteral("shortcode"), U("shipit")},
                    {QStringLiteral("imageUrl"), U("https://i.test/shipit.png")}},
                QJsonObject{{QStringLiteral("id"), U("e2")}, {QStringLiteral("shortcode"), U("nopicture")}},
            });
        });
        RemoteChatRepository repository(
            *client, [] { return QStringLiteral("me"); }, nullptr);
        CustomEmojiLookup emojis;
        MessageTextLayout layout;
        layout.setText(QStringLiteral("**Hi** :shipit: :nopicture: now"));
        // The lookup is attached while it is still empty, so the codes are first shown as text.
        // The layout has to follow by itself once the emojis arrive.
        layout.setEmojis(&emojis);
        QCOMPARE(layout.shownText(), QStringLiteral("Hi :shipit: :nopicture: now"));
        QSignalSpy relaid(&layout, &MessageTextLayout::layoutChanged);
        emojis.setRepository(&repository);
        // The service lists two emojis, but the one without a picture address is not counted, and
        // its code stays text.
        QTRY_COMPARE(emojis.count(), 1);
        QVERIFY(!relaid.isEmpty());
        QVERIFY(layout.html().contains(QStringLiteral("<img src=\"https://i.test/shipit.png\"")));
        // The picture is one character of the document and copies as its code.
        QTextDocument document;
        document.setHtml(layout.html());
        // "Hi " gives 3 characters, the picture 1 and " :nopicture: now" 16. One is subtracted
        // because characterCount() includes the separator that ends the document.
        QCOMPARE(document.characterCount() - 1, 3 + 1 + 16);
        // Positions count in the document, where the picture is one character: 1 to 5 covers "i",
        // a space, the picture and a space. The next line gives the ends in reverse order, as in a
        // backward selection, and expects the same text.
        QCOMPARE(layout.textBetween(1, 5), QStringLiteral("i :shipit: "));
        QCOMPARE(layout.textBetween(5, 1), QStringLiteral("i :shipit: "));
        // The shown text spells the code out and is longer than the document, so document
        // positions must not be used to index it.
        QCOMPARE(layout.shownText(), QStringLiteral("Hi :shipit: :nopicture: now"));
    }

    void tapsOpenLinksAndCopyTheRest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("handedOver");
        const int yes = int(RecordingOpener::Answer::yes);
        const int no = int(RecordingOpener::Answer::no);
        // A null clipboard column means that nothing may be copied, and the text put there
        // beforehand must survive.
        QTest::newRow("web link opens") << U("x https://a.test/p") << yes << U("opened") << QString() << 1;
        QTest::newRow("refused link is copied")
            << U("x https://a.test/p") << no << U("copied") << U("https://a.test/p") << 1;
        QTest::newRow("www link is copied, never opened")
            << U("x www.a.test") << yes << U("copied") << U("www.a.test") << 0;
        QTest::newRow("address copied with its prefix")
            << U("x mailto:ada@a.test") << yes << U("copied") << U("mailto:ada@a.test") << 0;
    }

    void tapsOpenLinksAndCopyTheRest()
    {
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(QString, outcome);
        QFETCH(QString, clipboard);
        QFETCH(int, handedOver);
        opener.answer = RecordingOpener::Answer(answer);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        MessageTextLayout layout;
        layout.setText(text);
        QSignalSpy copied(&layout, &MessageTextLayout::copiedOnTap);
        // Anchors carry the index of their run. "x " is run 0, so the link behind it is run 1.
        QVERIFY(layout.html().contains(QStringLiteral("href=\"run:1\"")));
        QCOMPARE(layout.activate(QStringLiteral("run:0")), QString()); // plain text is no anchor
        QCOMPARE(layout.activate(QStringLiteral("run:9")), QString());
        // Only anchors of the layout's own form are followed. An address given directly does
        // nothing, even though it is a web address.
        QCOMPARE(layout.activate(QStringLiteral("https://elsewhere.test")), QString());
        QCOMPARE(layout.activate(QStringLiteral("run:1")), outcome);
        QCOMPARE(opener.opened.size(), handedOver);
        QCOMPARE(copied.size(), clipboard.isNull() ? 0 : 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard.isNull() ? QStringLiteral("before") : clipboard);
    }

    void previewLoaderKeepsOnlyTheCurrentLink()
    {
        RemoteLinkPreviewRepository previews(*client);
        // The first address answers late, the second at once: the late answer must not land.
        service->route("GET", kApi + QStringLiteral("/vesk/unfurl"), [&](const Request &request) {
            const QString url = request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
            QJsonObject answer{{QStringLiteral("url"), url}, {QStringLiteral("resolved"), !url.contains(U("unknown"))},
                {QStringLiteral("title"), U("Title of ") + url}};
            // This answer has a picture but no title, and its address has no host, which leaves
            // the loader without a site to name.
            if (url.contains(QStringLiteral("nosite")))
                answer = QJsonObject{{QStringLiteral("url"), U("urn:x")}, {QStringLiteral("resolved"), true},
                    {QStringLiteral("imageUrl"), U("https://i.test/p.png")}};
            Reply reply = Reply::json(answer);
            // The delay makes the first answer arrive after the second, so the loader has to drop
            // an answer for an address it no longer shows.
            if (url.contains(QStringLiteral("slow")))
                reply.after(std::chrono::milliseconds(300));
            return reply;
        });
        LinkPreviewLoader loader;
        QSignalSpy changes(&loader, &LinkPreviewLoader::previewChanged);
        loader.setRepository(&previews);
        loader.setUrl(QStringLiteral("https://slow.test/a"));
        QVERIFY(loader.loading());
        loader.setUrl(QStringLiteral("https://fast.test/b"));
        QTRY_VERIFY(loader.hasPreview());
        QCOMPARE(loader.preview().titleText(), QStringLiteral("Title of https://fast.test/b"));
        QCOMPARE(loader.siteLine(), QStringLiteral("fast.test"));
        QTRY_VERIFY(!loader.loading()); // the slow answer came and was dropped
        QCOMPARE(loader.preview().titleText(), QStringLiteral("Title of https://fast.test/b"));
        // One signal in all: changing the address while there was no preview sent none, and
        // neither did the dropped answer.
        QCOMPARE(changes.size(), 1);

        loader.setUrl(QStringLiteral("https://unknown.test/c"));
        QVERIFY(!loader.hasPreview()); // cleared at once
        QTRY_VERIFY(!loader.loading());
        QVERIFY(!loader.hasPreview());

        // A picture only: no site line without a host, the address as its label.
        loader.setUrl(QStringLiteral("https://nosite.test/d"));
        QTRY_VERIFY(loader.hasPreview());
        QCOMPARE(loader.siteLine(), QString());
        QCOMPARE(loader.label(), QStringLiteral("urn:x"));

        // A tap opens the preview's address through the gate: "urn:" is not a web address.
        loader.open();
        // The opener was not even asked, so the loader uses the same gate as links in messages.
        // The fast address below then goes through and is the only one recorded.
        QVERIFY(opener.opened.isEmpty());
        loader.setUrl(QStringLiteral("https://fast.test/b"));
        QTRY_VERIFY(loader.hasPreview());
        loader.open();
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://fast.test/b"))});
    }

    void previewLoaderOutlivedByItsRequest()
    {
        RemoteLinkPreviewRepository previews(*client);
        service->route("GET", kApi + QStringLiteral("/vesk/unfurl"), [&](const Request &) {
            // The delay keeps the request running while the loader is destroyed, so its answer
            // comes in when the loader no longer exists.
            return Reply::json(QJsonObject{{QStringLiteral("resolved"), true}, {QStringLiteral("title"), U("T")}})
                .after(std::chrono::milliseconds(100));
        });
        // The loader lives in storage that tells whether anything wrote into it once it was gone.
        test::WatchedStorage<LinkPreviewLoader> watched;
        LinkPreviewLoader &loader = watched.emplace();
        loader.setRepository(&previews);
        loader.setUrl(QStringLiteral("https://x.test/gone"));
        QVERIFY(loader.loading());
        watched.destroy();
        // The repository's own read of the same address finishes after the loader went, and the
        // loader's read with it: nothing of the answer reached the loader.
        QVERIFY(await(previews.fetch(QStringLiteral("https://x.test/gone"))));
        // A single request reached the service, so this read joined the one the loader had
        // started. Awaiting it therefore also waits for the answer meant for the loader, and the
        // check below does not come too early.
        QCOMPARE(service->requestsTo("GET", kApi + QStringLiteral("/vesk/unfurl")).size(), 1);
        QVERIFY2(watched.untouchedSinceDestroyed(), "the answer was written into the destroyed loader");
    }
};

VESK_TEST_MAIN(TestMessageText)
#include "tst_message_text.moc"
