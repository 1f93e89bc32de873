/*
 * Checks how a language is picked from the user's choice and the system's list, and that texts,
 * plurals and dates then come out in English or French. Functions ending in _data fill a table,
 * and Qt Test runs the function of the same name once for each row. The last test instead goes
 * through the shared LocaleChoice instance and a live QML scene, so the language has to be put
 * back afterwards.
 */
#include "design_testkit.h"
#include "test_main.h"

#include "l10n/app_l10n.h"
#include "l10n/icu_format.h"
#include "l10n/locale_choice.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <stdexcept>
#include <unicode/locid.h>

using namespace vesk;
using namespace Qt::StringLiterals;

class TestL10n : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. The switching test ends on the
    // system's French, so without it that language would carry over into whatever runs next.
    void cleanup() { test::useLanguage(false); }

    void languageOfTheSystemOrOfTheChoice_data()
    {
        QTest::addColumn<QString>("chosen"); // empty: none chosen
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("German system falls back to French") << QString() << QStringList{u"de-DE"_s} << u"fr"_s;
        QTest::newRow("English of the United States") << QString() << QStringList{u"en-US"_s, u"en"_s} << u"en"_s;
        QTest::newRow("French of Belgium") << QString() << QStringList{u"fr-BE"_s} << u"fr"_s;
        QTest::newRow("first supported preference wins") << QString() << QStringList{u"de-DE"_s, u"en-GB"_s} << u"en"_s;
        QTest::newRow("nothing known") << QString() << QStringList{u"C"_s} << u"fr"_s;
        QTest::newRow("no preference at all") << QString() << QStringList{} << u"fr"_s;
        QTest::newRow("English chosen over a French system") << u"en"_s << QStringList{u"fr-FR"_s} << u"en"_s;
        // An unsupported choice does not fall through to the system's list: the system here is
        // English, yet the answer is French.
        QTest::newRow("German chosen falls back to French") << u"de"_s << QStringList{u"en-US"_s} << u"fr"_s;
        QTest::newRow("Canadian French chosen") << u"fr-CA"_s << QStringList{u"en-US"_s} << u"fr"_s;
        QTest::newRow("underscore tags") << QString() << QStringList{u"en_GB"_s} << u"en"_s;
    }

    void languageOfTheSystemOrOfTheChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        // An empty string in the table stands for no choice and becomes nullopt, so that resolve
        // looks at the system's list instead of taking an empty tag as the choice.
        const std::optional<QString> choice = chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
        QCOMPARE(LocaleChoice::resolve(choice, system), expected);
    }

    // The application's own languages are answered without ICU: every tag gives the language ICU
    // gives it once canonicalised, and "" when ICU cannot read it.
    void languageCodesAgreeWithIcu_data()
    {
        QTest::addColumn<QString>("tag");
        for (const char *tag : {"en", "fr", "EN", "Fr", "en-GB", "fr_CA", "en-Latn-GB", "fr-Latn", "fr-419",
                 "en-US-POSIX", "en-GB-oxendict", "fr-CA-u-ca-gregory", "en-x", "en-", "en--GB", "en-US.UTF-8",
                 "en_US@euro", "fra", "eng", "fre-FR", "enx", "e", "C", "POSIX", "C.UTF-8", "", "iw", "de-AT",
                 "sgn-BE-FR", "zh-min-nan", "ﬀr", "én"})
            QTest::newRow(*tag ? tag : "(empty)") << QString::fromUtf8(tag);
    }

    // The expected value is computed by ICU at run time, so languageCode is held to the answers of
    // the linked ICU and not to a list written here.
    void languageCodesAgreeWithIcu()
    {
        QFETCH(QString, tag);
        QString icuLanguage;
        // ICU functions return at once when handed a failed status, so it must start as
        // U_ZERO_ERROR and be checked after each step. On either failure icuLanguage stays empty,
        // which is what languageCode must then give.
        UErrorCode status = U_ZERO_ERROR;
        // Language tags are separated by hyphens, so underscores are replaced in a copy;
        // languageCode still receives the tag as written, such as "fr_CA".
        icu::Locale locale = icu::Locale::forLanguageTag(
            QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')).toStdString(), status);
        if (U_SUCCESS(status)) {
            locale.canonicalize(status);
            if (U_SUCCESS(status))
                icuLanguage = QString::fromLatin1(locale.getLanguage());
        }
        QCOMPARE(icu_format::languageCode(tag), icuLanguage);
    }

    void supportedLocalesAndReplacedLanguageCodes()
    {
        QVERIFY(AppL10nDelegate::isSupported(QStringLiteral("fr-CA")));
        QVERIFY(AppL10nDelegate::isSupported(QStringLiteral("en-GB")));
        QVERIFY(!AppL10nDelegate::isSupported(QStringLiteral("de")));
        QVERIFY(!AppL10nDelegate::shouldReload());
        QCOMPARE(icu_format::languageCode(QStringLiteral("iw")), QStringLiteral("he"));
        QCOMPARE(icu_format::languageCode(QStringLiteral("in-ID")), QStringLiteral("id"));
        QCOMPARE(icu_format::languageCode(QStringLiteral("mo")), QStringLiteral("ro"));
        QCOMPARE(icu_format::languageCode(QStringLiteral("fr_BE")), QStringLiteral("fr"));
        QCOMPARE(lookupAppL10n(QStringLiteral("en-AU")).localeName(), QStringLiteral("en"));
        QVERIFY(lookupAppL10n(QStringLiteral("fr")).isFrench());
        // Unlike resolve, which falls back to French, the lookup throws for a language it does not
        // have, and its message must name the rejected tag. QFAIL is reached only when nothing was
        // thrown.
        try {
            lookupAppL10n(QStringLiteral("de-AT"));
            QFAIL("an unsupported locale must fail");
        } catch (const std::invalid_argument &error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("de-AT")));
        }
    }

    void moderationNotices_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en muted") << u"en"_s << u"systemMemberMuted"_s << u"A muted B."_s;
        QTest::newRow("en unmuted") << u"en"_s << u"systemMemberUnmuted"_s << u"A unmuted B."_s;
        QTest::newRow("en banned") << u"en"_s << u"systemMemberBanned"_s << u"A banned B."_s;
        QTest::newRow("en unbanned") << u"en"_s << u"systemMemberUnbanned"_s << u"A unbanned B."_s;
        QTest::newRow("en promoted") << u"en"_s << u"systemModPromoted"_s << u"A made B a moderator."_s;
        QTest::newRow("en demoted") << u"en"_s << u"systemModDemoted"_s << u"A removed B as moderator."_s;
        QTest::newRow("fr muted") << u"fr"_s << u"systemMemberMuted"_s << u"A a réduit B au silence."_s;
        QTest::newRow("fr unmuted") << u"fr"_s << u"systemMemberUnmuted"_s << u"A a rendu la parole à B."_s;
        QTest::newRow("fr banned") << u"fr"_s << u"systemMemberBanned"_s << u"A a banni B."_s;
        QTest::newRow("fr unbanned") << u"fr"_s << u"systemMemberUnbanned"_s << u"A a levé le bannissement de B."_s;
        QTest::newRow("fr promoted") << u"fr"_s << u"systemModPromoted"_s << u"A a promu B modérateur."_s;
        QTest::newRow("fr demoted") << u"fr"_s << u"systemModDemoted"_s << u"A a retiré son rôle de modérateur à B."_s;
    }

    // Called the way QML calls them.
    void moderationNotices()
    {
        QFETCH(QString, locale);
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        QString text;
        // The method is found by name at run time. invokeMethod returns false if no invokable
        // method takes two strings under that name, so the test stops here instead of comparing an
        // empty text. The bytes from toLatin1 live until the whole call expression ends.
        QVERIFY(QMetaObject::invokeMethod(&lookupAppL10n(locale), operation.toLatin1().constData(),
            Q_RETURN_ARG(QString, text), Q_ARG(QString, QStringLiteral("A")), Q_ARG(QString, QStringLiteral("B"))));
        QCOMPARE(text, expected);
    }

    void pluralsAndDatesFollowTheLanguage()
    {
        // The # in the chosen form is replaced by the number with the language's own grouping:
        // 1500 becomes 1,500 in English, while French puts U+202F, a narrow no-break space, after
        // the 1.
        const QVariantMap forms{{u"one"_s, u"# message"_s}, {u"other"_s, u"# messages"_s}};
        const AppL10n &en = lookupAppL10n(QStringLiteral("en"));
        const AppL10n &fr = lookupAppL10n(QStringLiteral("fr"));
        QCOMPARE(en.plural(1, forms), QStringLiteral("1 message"));
        QCOMPARE(en.plural(0, forms), QStringLiteral("0 messages"));
        QCOMPARE(fr.plural(0, forms), QStringLiteral("0 message")); // zero is singular in French
        QCOMPARE(fr.plural(2, forms), QStringLiteral("2 messages"));
        QCOMPARE(en.plural(1500, forms), QStringLiteral("1,500 messages"));
        QCOMPARE(fr.plural(1500, forms), QString(QStringLiteral("1") + QChar(0x202F) + QStringLiteral("500 messages")));

        // No zone is given, so this is local time and must show as 14:05 wherever the test runs.
        // In the skeleton "jm", j asks for the language's usual hour cycle, hence 2:05 PM in
        // English and 14:05 in French.
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 5));
        QCOMPARE(en.formatDate(afternoon, QStringLiteral("jm")),
            QString(QStringLiteral("2:05") + QChar(0x202F) + QStringLiteral("PM")));
        QCOMPARE(fr.formatDate(afternoon, QStringLiteral("jm")), QStringLiteral("14:05"));
        QCOMPARE(fr.formatDate(afternoon, QStringLiteral("MMMMd")), QStringLiteral("5 mars"));
    }

    void switchingTheLanguageChangesEveryTextAtOnce()
    {
        LocaleChoice &choice = LocaleChoice::instance();
        // Both inputs are set because the instance is shared: with no choice made, fr-FR decides,
        // which gives a French start whatever ran before.
        choice.setSystemLocales({QStringLiteral("fr-FR")});
        choice.setChosenLocale(std::nullopt);
        QVERIFY(choice.isFrench());

        test::QmlScene scene({200, 60});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.L10n
            Column {
                Text { objectName: "close"; text: L10n.french ? "Fermer" : "Close" }
                Text { objectName: "notice"; text: L10n.current.systemModPromoted("A", "B") }
            }
        )"));
        auto *close = scene.find(QStringLiteral("close"));
        auto *notice = scene.find(QStringLiteral("notice"));
        QCOMPARE(close->property("text").toString(), QStringLiteral("Fermer"));

        // Created after the French setup, the spy counts only the switches below. The texts are
        // read right after each setter, so the change has to reach the bindings before the setter
        // returns.
        QSignalSpy changed(&choice, &LocaleChoice::changed);
        choice.setChosenLocale(QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(close->property("text").toString(), QStringLiteral("Close"));
        QCOMPARE(notice->property("text").toString(), QStringLiteral("A made B a moderator."));

        choice.setChosenLocale(QStringLiteral("en-GB")); // still English: nothing to redo
        QCOMPARE(changed.count(), 1);
        choice.setChosenLocale(std::nullopt); // back to the system's French
        QCOMPARE(notice->property("text").toString(), QStringLiteral("A a promu B modérateur."));
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output must be included after the class; it defines
// the meta-object that lists the test slots.
VESK_TEST_MAIN(TestL10n)
#include "tst_l10n.moc"
