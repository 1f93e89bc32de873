// Text in the scripts members write is drawn with real glyphs: the kit's text font (Inter, which
// covers Latin, Greek and Cyrillic) falls back to the system's faces for every other script, so
// no character is drawn as the empty box of a missing glyph. Laid out both as a plain text line
// and as the rich text of a message, with the faces the client registers.
#include "test_main.h"

#include "design/theme/fluent_typography.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

// The characters of `runs` that came out as a missing glyph (index 0 in its face).
QStringList missingGlyphs(const QList<QGlyphRun> &runs)
{
    QStringList missing;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (glyphs.at(i) == 0)
                missing << u"glyph %1 in %2"_s.arg(i).arg(run.rawFont().familyName());
        }
    }
    return missing;
}

QList<QGlyphRun> plainLine(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return layout.glyphRuns();
}

// As a message's text is laid out: a rich text document in the kit's body font.
QList<QGlyphRun> richLine(const QString &text, const QFont &font)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setHtml(u"<p><b>"_s + text.toHtmlEscaped() + u"</b> "_s + text.toHtmlEscaped() + u"</p>"_s);
    document.setTextWidth(10000);
    QList<QGlyphRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextLayout *layout = block.layout())
            runs += layout->glyphRuns();
    }
    return runs;
}

} // namespace

class TestScriptFonts : public QObject {
    Q_OBJECT

private slots:
    void everyScriptHasGlyphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin with accents") << u"Ça déménage, Łódź, Ærøskøbing"_s;
        QTest::newRow("Greek") << u"Καλημέρα σε όλους"_s;
        QTest::newRow("Cyrillic") << u"Добрый день, коллеги"_s;
        QTest::newRow("Arabic") << u"مرحبا بالجميع"_s;
        QTest::newRow("Hebrew") << u"שלום לכולם"_s;
        QTest::newRow("Persian") << u"سلام به همه"_s;
        QTest::newRow("Devanagari") << u"सभी को नमस्ते"_s;
        QTest::newRow("Bengali") << u"সবাইকে শুভেচ্ছা"_s;
        QTest::newRow("Tamil") << u"அனைவருக்கும் வணக்கம்"_s;
        QTest::newRow("Telugu") << u"అందరికీ నమస్కారం"_s;
        QTest::newRow("Gujarati") << u"બધાને નમસ્તે"_s;
        QTest::newRow("Gurmukhi") << u"ਸਾਰਿਆਂ ਨੂੰ ਸਤ ਸ੍ਰੀ ਅਕਾਲ"_s;
        QTest::newRow("Thai") << u"สวัสดีทุกคน"_s;
        QTest::newRow("Lao") << u"ສະບາຍດີ"_s;
        QTest::newRow("Khmer") << u"សួស្តីអ្នកទាំងអស់គ្នា"_s;
        QTest::newRow("Myanmar") << u"မင်္ဂလာပါ"_s;
        QTest::newRow("Sinhala") << u"ආයුබෝවන්"_s;
        QTest::newRow("Georgian") << u"გამარჯობა ყველას"_s;
        QTest::newRow("Armenian") << u"Բարև բոլորին"_s;
        QTest::newRow("Ethiopic") << u"ሰላም ለሁሉም"_s;
        QTest::newRow("Chinese, simplified") << u"大家好，会议改到明天"_s;
        QTest::newRow("Chinese, traditional") << u"大家好，會議改到明天"_s;
        QTest::newRow("Japanese") << u"皆さん、こんにちは。カタカナ"_s;
        QTest::newRow("Korean") << u"모두 안녕하세요"_s;
        QTest::newRow("mixed in one line") << u"OK 好的 حسنا שלום ок ¯\\_(ツ)_/¯"_s;
    }

    void everyScriptHasGlyphs()
    {
        QFETCH(QString, text);
        const QFont font = FluentTypography::body1().font();
        const QStringList plain = missingGlyphs(plainLine(text, font));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(u", "_s)));
        const QStringList rich = missingGlyphs(richLine(text, font));
        QVERIFY2(rich.isEmpty(), qPrintable(rich.join(u", "_s)));
    }
};

VESK_TEST_MAIN(TestScriptFonts)
#include "tst_script_fonts.moc"
