/*
 * Checks the wording shown for people, conversations and presence in English and French, along
 * with the records behind it. The C++ tests pass a fixed localisation through the helpers en and
 * fr, so the current language plays no part in their calls. The QML test does depend on it: it
 * passes L10n.current and expects bound texts to change when the shared language is switched.
 */
#include "design_testkit.h"
#include "test_main.h"

#include "core/models/people.h"
#include "design/avatar/presence_style.h"
#include "design/people/person_display.h"
#include "design/theme/fluent_colors.h"
#include "l10n/app_l10n.h"

#include <QQuickItem>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

const AppL10n &en()
{
    return lookupAppL10n(u"en"_s);
}

const AppL10n &fr()
{
    return lookupAppL10n(u"fr"_s);
}

// The id is the same for each person built here, so two made with the same name and status compare
// equal. Without a guest argument the person is not a guest.
Person person(const QString &name, std::optional<GuestStatus> guest = std::nullopt)
{
    Person p;
    p.id = u"u-1"_s;
    p.name = name;
    p.guestStatus = guest;
    return p;
}

} // namespace

class TestPersonDisplay : public QObject {
    Q_OBJECT

private slots:
    void namesOfPeople()
    {
        QCOMPARE(personForDisplay(en(), person(QString())).name, u"Unknown user"_s);
        QCOMPARE(personForDisplay(fr(), person(QString())).name, u"Utilisateur inconnu"_s);
        QCOMPARE(personForDisplay(fr(), person(QString())).id, u"u-1"_s); // only the name changes
        QCOMPARE(personForDisplay(en(), person(u"Ada"_s)), person(u"Ada"_s));
        // A name of spaces counts as a name.
        QCOMPARE(displayNameOrUnknown(en(), u"   "_s), u"   "_s);
        QCOMPARE(personDisplayName(fr(), person(u"Ada"_s)), u"Ada"_s);
    }

    // The guest status goes in parentheses after the name as resolved for display, so an unnamed
    // guest gets both the placeholder and the mark. Without a status guestMention gives an empty
    // result, so it is dereferenced only for people who have one.
    void guestsAreMarked()
    {
        QCOMPARE(personNameWithGuest(en(), person(u"Ada"_s)), u"Ada"_s);
        QVERIFY(!guestMention(en(), person(u"Ada"_s)));
        QCOMPARE(personNameWithGuest(en(), person(QString(), GuestStatus::Unverified)),
            u"Unknown user (unverified guest)"_s);
        QCOMPARE(personNameWithGuest(fr(), person(u"Bo"_s, GuestStatus::Verified)), u"Bo (invité vérifié)"_s);
        QCOMPARE(*guestMention(fr(), person(u"Bo"_s, GuestStatus::Unverified)), u"invité non vérifié"_s);
        QCOMPARE(*guestMention(en(), person(u"Bo"_s, GuestStatus::Verified)), u"verified guest"_s);
    }

    // The noteToSelf flag wins over the stored name without erasing it: once cleared, the same
    // record shows its own name again.
    void titlesOfConversations()
    {
        Conversation notes;
        notes.name = u"Stored name"_s;
        notes.noteToSelf = true;
        QCOMPARE(conversationTitle(en(), notes), u"Notes to self"_s);
        QCOMPARE(conversationTitle(fr(), notes), u"Notes pour moi"_s);
        notes.noteToSelf = false;
        QCOMPARE(conversationTitle(fr(), notes), u"Stored name"_s);
    }

    // QML passes the localisation, so a binding follows the language.
    void qmlTitlesFollowTheLanguage()
    {
        // This class has no cleanup slot, so the test sets English itself before the scene loads
        // and again at the end.
        test::useLanguage(false);
        test::QmlScene scene({200, 60});
        QVERIFY(scene.load(R"(
            import QtQuick
            import Vesk.Core
            import Vesk.Design
            import Vesk.DesignTest
            import Vesk.L10n
            Column {
                Text {
                    objectName: "unknown"
                    text: PersonDisplay.personNameWithGuest(L10n.current, DesignTestKit.person("u-1", ""))
                }
                Text {
                    objectName: "presence"
                    text: Presence.label(L10n.current, Records.DoNotDisturb)
                }
            }
        )"));
        QCOMPARE(scene.find(u"unknown"_s)->property("text").toString(), u"Unknown user"_s);
        QCOMPARE(scene.find(u"presence"_s)->property("text").toString(), u"Do not disturb"_s);
        // Both bindings read L10n.current to pass it as an argument, which makes it one of their
        // dependencies. That is why they are evaluated again here without the scene being
        // reloaded.
        test::useLanguage(true);
        QCOMPARE(scene.find(u"unknown"_s)->property("text").toString(), u"Utilisateur inconnu"_s);
        QCOMPARE(scene.find(u"presence"_s)->property("text").toString(), u"Ne pas déranger"_s);
        test::useLanguage(false);
    }

    void recordsWeighAndCopy()
    {
        // An unread conversation weighs its count, here 4, or 1 when it has none. Muted or read it
        // weighs 0, even though the count of 4 is still stored.
        Conversation conversation;
        conversation.unread = true;
        QCOMPARE(conversation.unreadWeight(), 1); // unread with no count
        conversation.unreadCount = 4;
        QCOMPARE(conversation.unreadWeight(), 4);
        QCOMPARE(conversation.copyWith({.muted = true}).unreadWeight(), 0);
        QCOMPARE(conversation.copyWith({.unread = false}).unreadWeight(), 0);
        // copyWith replaces the fields named in the braces and carries the others over: a new
        // preview keeps the count, and a new name keeps the id.
        QCOMPARE(conversation.copyWith({.preview = u"hi"_s}).unreadCount, 4);
        QCOMPARE(person(u"A"_s).copyWith({.name = u"B"_s}).id, u"u-1"_s);
    }

    void presenceLabelsGlyphsAndColours_data()
    {
        QTest::addColumn<PresenceStatus>("status");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // Qt Test checks the type of each streamed value against its column, so the code points
        // below need their u suffix to be uint and not int.
        QTest::addColumn<uint>("glyph");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QColor>("light");
        QTest::newRow("available") << PresenceStatus::Available << u"Available"_s << u"Disponible"_s << 0xF620u << true
                                   << FluentColors::light().presenceAvailable();
        QTest::newRow("busy") << PresenceStatus::Busy << u"Busy"_s << u"Occupé"_s << 0xF626u << true
                              << FluentColors::light().presenceBusy();
        QTest::newRow("away") << PresenceStatus::Away << u"Away"_s << u"Absent"_s << 0xF623u << true
                              << FluentColors::light().presenceAway();
        QTest::newRow("do not disturb") << PresenceStatus::DoNotDisturb << u"Do not disturb"_s << u"Ne pas déranger"_s
                                        << 0xF629u << true << FluentColors::light().presenceDoNotDisturb();
        QTest::newRow("offline") << PresenceStatus::Offline << u"Offline"_s << u"Hors ligne"_s << 0xF619u << false
                                 << FluentColors::light().presenceOffline();
        QTest::newRow("out of office") << PresenceStatus::OutOfOffice << u"Out of office"_s << u"Absent du bureau"_s
                                       << 0xF61Cu << false << FluentColors::light().presenceOutOfOffice();
    }

    // The expected colour comes from the same light palette that presenceColor is given, so this
    // pins which role a status maps to, not the colour values themselves.
    void presenceLabelsGlyphsAndColours()
    {
        QFETCH(PresenceStatus, status);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QFETCH(uint, glyph);
        QFETCH(bool, filled);
        QFETCH(QColor, light);
        QCOMPARE(presenceLabel(en(), status), english);
        QCOMPARE(presenceLabel(fr(), status), french);
        QCOMPARE(uint(presenceGlyph(status).codePoint), glyph);
        QCOMPARE(presenceGlyph(status).filled, filled);
        QCOMPARE(presenceColor(FluentColors::light(), status), light);
    }
};

VESK_TEST_MAIN(TestPersonDisplay)
#include "tst_person_display.moc"
