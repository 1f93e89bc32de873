/*
 * Checks how the router turns a requested location and the state of the session into the place it
 * lands on, and how a location becomes a page name, a shell flag and a map of values. The session
 * reaches the router through callbacks over local variables: one for guests, one for being signed
 * in and, in the last test, one for a restoration in progress. A test changes those variables and
 * then calls reevaluate, which applies the redirect to the current location again. Resolving a
 * location is static and needs neither a router nor a session.
 */
#include "app/router/app_router.h"
#include "test_main.h"

#include <QMetaProperty>
#include <QSignalSpy>

using namespace vesk;

namespace {

// The tests turn each value into two answers: nobody is neither guest nor signed in, a member is
// signed in only, and a guest is both. Code that asks only whether someone is signed in therefore
// takes guests for members.
enum class Who { nobody, member, guest };

} // namespace

// Lets the enum be stored in a QVariant, as the data table's columns need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Who)

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    // A row whose landing equals its target passes untouched, query included. Any other landing is
    // a redirect.
    void redirects_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("landing");

        // Session-free paths open for everyone.
        QTest::newRow("nobody, meeting link") << Who::nobody << "/meet/123456789012?p=abc"
                                              << "/meet/123456789012?p=abc";
        QTest::newRow("nobody, join") << Who::nobody << "/join?m=1&p=2"
                                      << "/join?m=1&p=2";
        QTest::newRow("nobody, invitation") << Who::nobody << "/invite/tok"
                                            << "/invite/tok";
        QTest::newRow("nobody, e-mail invitation") << Who::nobody << "/email-invitations/tok"
                                                   << "/email-invitations/tok";
        QTest::newRow("member, meeting link") << Who::member << "/meet/42"
                                              << "/meet/42";
        QTest::newRow("guest, join") << Who::guest << "/join"
                                     << "/join";
        // Prefixes match whole segments only.
        QTest::newRow("nobody, meetings") << Who::nobody << "/meetings"
                                          << "/login";
        QTest::newRow("nobody, meet-x") << Who::nobody << "/meet-x"
                                        << "/login";
        // Without a session everything else is the sign-in page.
        QTest::newRow("nobody, chat") << Who::nobody << "/chat"
                                      << "/login";
        // "/meeting" needs a session although "/meet" does not. A comparison by characters alone
        // would let this path through as a meeting link.
        QTest::newRow("nobody, in meeting") << Who::nobody << "/meeting/m1"
                                            << "/login";
        QTest::newRow("nobody, login") << Who::nobody << "/login"
                                       << "/login";
        // The redirect comes before any page is looked up, so a path that leads nowhere also gives
        // the sign-in page when there is no session.
        QTest::newRow("nobody, unknown") << Who::nobody << "/nowhere"
                                         << "/login";
        // Members.
        QTest::newRow("member, login") << Who::member << "/login"
                                       << "/chat";
        QTest::newRow("member, chat") << Who::member << "/chat/c1"
                                      << "/chat/c1";
        QTest::newRow("member, meeting") << Who::member << "/meeting/m1/prejoin?video=1"
                                         << "/meeting/m1/prejoin?video=1";
        // Guests stay on the join and meeting pages.
        QTest::newRow("guest, chat") << Who::guest << "/chat"
                                     << "/join";
        // A guest counts as signed in, so leaving the sign-in page must look at the guest state
        // too: a member goes to "/chat" from here, a guest to "/join".
        QTest::newRow("guest, login") << Who::guest << "/login"
                                      << "/join";
        QTest::newRow("guest, meeting") << Who::guest << "/meeting/m1"
                                        << "/meeting/m1";
        QTest::newRow("guest, prejoin") << Who::guest << "/meeting/m1/prejoin"
                                        << "/meeting/m1/prejoin";
    }

    void redirects()
    {
        QFETCH(Who, who);
        QFETCH(QString, target);
        QFETCH(QString, landing);
        // The guest callback comes first and the signed-in one second. Both return a bool, so
        // swapping them would still compile and would treat members as guests who are not signed
        // in.
        AppRouter router([&] { return who == Who::guest; }, [&] { return who != Who::nobody; });
        router.go(target);
        QCOMPARE(router.location(), landing);
    }

    // Each row gives the full map expected, so a missing value and an extra one both fail. On some
    // pages an absent value is present as an empty string, on others its key is left out; the rows
    // fix which.
    void resolvesPagesAndTheirValues_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<QVariantMap>("params");

        QTest::newRow("chat") << "/chat"
                              << "ChatPage" << true << QVariantMap{{"conversationId", QString()}};
        // The path is split before it is decoded: "c%2F1" stays one segment and becomes "c/1".
        // Decoded first, it would be two segments and no longer match a conversation.
        QTest::newRow("conversation") << "/chat/c%2F1"
                                      << "ChatPage" << true << QVariantMap{{"conversationId", "c/1"}};
        QTest::newRow("team") << "/teams?team=t1"
                              << "TeamsPage" << true << QVariantMap{{"teamId", "t1"}, {"channelId", QString()}};
        // A channel in the path wins over the team in the query, and teamId is then emptied rather
        // than passed along with it.
        QTest::newRow("channel ignores team")
            << "/teams/c1?team=t1"
            << "TeamsPage" << true << QVariantMap{{"teamId", QString()}, {"channelId", "c1"}};
        QTest::newRow("meeting details") << "/calendar/m1"
                                         << "MeetingDetailsPage" << true << QVariantMap{{"meetingId", "m1"}};
        QTest::newRow("settings section") << "/settings?section=notifications"
                                          << "SettingsPage" << true << QVariantMap{{"section", "notifications"}};
        QTest::newRow("search without q") << "/search"
                                          << "SearchPage" << true << QVariantMap{{"query", QString()}};
        QTest::newRow("search") << "/search?q=budget%20plan"
                                << "SearchPage" << true << QVariantMap{{"query", "budget plan"}};
        // "/apps" and "/more" share one page and differ only in this flag.
        QTest::newRow("apps") << "/apps"
                              << "MorePage" << true << QVariantMap{{"apps", true}};
        QTest::newRow("more") << "/more"
                              << "MorePage" << true << QVariantMap{{"apps", false}};
        QTest::newRow("bots") << "/integrations"
                              << "BotsPage" << true << QVariantMap{};
        QTest::newRow("login") << "/login"
                               << "LoginPage" << false << QVariantMap{};
        QTest::newRow("join with values") << "/join?m=123&p=x"
                                          << "GuestJoinPage" << false << QVariantMap{{"m", "123"}, {"p", "x"}};
        // Unlike the search page, which gets an empty query, the join page gets no keys at all
        // when the link carries no values.
        QTest::newRow("join without") << "/join"
                                      << "GuestJoinPage" << false << QVariantMap{};
        // The query is split at "&" before decoding, so "%26" ends up inside the value as "a&b"
        // instead of starting another parameter.
        QTest::newRow("meeting link") << "/meet/123?p=a%26b"
                                      << "MeetingLinkPage" << false << QVariantMap{{"number", "123"}, {"p", "a&b"}};
        QTest::newRow("prejoin video") << "/meeting/m1/prejoin?video=1"
                                       << "PrejoinPage" << false << QVariantMap{{"meetingId", "m1"}, {"video", true}};
        // Only "1" turns the video on. Any other text, even "true", is read as false but leaves
        // the key in the map.
        QTest::newRow("prejoin video=true")
            << "/meeting/m1/prejoin?video=true"
            << "PrejoinPage" << false << QVariantMap{{"meetingId", "m1"}, {"video", false}};
        QTest::newRow("in meeting") << "/meeting/m1"
                                    << "InMeetingPage" << false << QVariantMap{{"meetingId", "m1"}, {"live", true}};
        // A path with one segment too many is not cut back to the nearest page. It gives the
        // not-found page, outside the shell, with the whole location as its value.
        QTest::newRow("extra segment") << "/chat/c1/extra"
                                       << "NotFoundPage" << false << QVariantMap{{"location", "/chat/c1/extra"}};
    }

    void resolvesPagesAndTheirValues()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(bool, inShell);
        QFETCH(QVariantMap, params);
        const RouteMatch match = AppRouter::resolve(location);
        QCOMPARE(match.page, page);
        QCOMPARE(match.inShell, inShell);
        QCOMPARE(match.params, params);
        // The pages read the same values typed: every value of the table has its property.
        QStringList unknown;
        // Names that have no matching property are gathered in the list. A value added to a route
        // without a property in RouteParams therefore fails here with its name.
        const RouteParams typed = RouteParams::from(match.params, &unknown);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(u',')));
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            // Looks the property up by the key's name, so for "/chat/c%2F1" the typed
            // conversationId must read "c/1", the same as in the map. New keys are covered without
            // a change to this loop.
            const QMetaProperty property = RouteParams::staticMetaObject.property(
                RouteParams::staticMetaObject.indexOfProperty(qPrintable(it.key())));
            QCOMPARE(property.readOnGadget(&typed), it.value());
        }
    }

    // A value without a property, or one of the wrong kind, is named rather than dropped unseen.
    void typedValuesNameWhatTheyCannotHold()
    {
        QStringList unknown;
        // Three cases in one map: section fits its property, sectionName has none, and video is a
        // list of strings where a bool is wanted. Only the last two are named, and video keeps its
        // false default.
        const RouteParams typed = RouteParams::from(
            {{"section", "calls"}, {"sectionName", "calls"}, {"video", QVariant::fromValue(QStringList{"1"})}},
            &unknown);
        // Sorted so that the comparison does not depend on the order in which the names were
        // gathered.
        unknown.sort();
        QCOMPARE(unknown, (QStringList{"sectionName", "video"}));
        QCOMPARE(typed.section, "calls");
        QVERIFY(!typed.video);
        QCOMPARE(RouteParams::from({}), RouteParams());
    }

    void sessionChangesRerunTheRedirect()
    {
        bool signedIn = false;
        AppRouter router([] { return false; }, [&] { return signedIn; });
        QCOMPARE(router.location(), QStringLiteral("/login")); // the initial "/chat" while signed out
        signedIn = true;
        // Changing the variable moves nothing by itself; this call makes the router ask again. A
        // member on "/login" is then sent to "/chat".
        router.reevaluate();
        QCOMPARE(router.location(), QStringLiteral("/chat"));
        router.go(QStringLiteral("/files"));
        // Created after the move to "/files", so it counts only what the sign-out causes.
        QSignalSpy moves(&router, &AppRouter::locationChanged);
        signedIn = false;
        router.reevaluate();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // One signal means the router went straight from "/files" to "/login", with no stop in
        // between that a page could react to.
        QCOMPARE(moves.count(), 1);
    }

    // While the session is being restored the router holds where it was sent and shows no page:
    // neither the sign-in page nor a member's page flashes by, and a link opened meanwhile is
    // redirected only once the session is known.
    void holdsItsLocationWhileTheSessionIsRestored_data()
    {
        QTest::addColumn<Who>("who");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("landing");

        QTest::newRow("member, no link") << Who::member << QString() << "/chat";
        // The location keeps its "%2F" as it was written; decoding happens only when the page's
        // values are resolved.
        QTest::newRow("member, a conversation") << Who::member << "/chat/c%2F1"
                                                << "/chat/c%2F1";
        QTest::newRow("nobody, no link") << Who::nobody << QString() << "/login";
        QTest::newRow("nobody, a conversation") << Who::nobody << "/chat/c1"
                                                << "/login";
        QTest::newRow("nobody, a meeting link") << Who::nobody << "/meet/123?p=x"
                                                << "/meet/123?p=x";
        // Without a link the router still holds its initial "/chat", which a guest may not open,
        // hence "/join".
        QTest::newRow("guest, no link") << Who::guest << QString() << "/join";
    }

    void holdsItsLocationWhileTheSessionIsRestored()
    {
        QFETCH(Who, who);
        QFETCH(QString, link);
        QFETCH(QString, landing);
        bool restoring = true;
        Who known = Who::nobody;
        // The third callback reports the restoration. The session starts as nobody, so without the
        // hold the very next check would already find "/login" instead of "/chat".
        AppRouter router(
            [&] { return known == Who::guest; }, [&] { return known != Who::nobody; }, [&] { return restoring; });
        QCOMPARE(router.location(), QStringLiteral("/chat"));
        if (!link.isEmpty())
            router.go(link);
        QCOMPARE(router.location(), link.isEmpty() ? QStringLiteral("/chat") : link);
        // An empty page name means that no page is shown, although the location is already set.
        QCOMPARE(router.page(), QString());
        QVERIFY(!router.inShell());

        // The session learned midway changes nothing until the restoration ends.
        known = who;
        router.reevaluate();
        QCOMPARE(router.page(), QString());

        // The flag has to fall before reevaluate, which otherwise would go on holding. For nobody
        // with the link "/chat/c1", the location stays "/chat/c1" with no page until here, then
        // becomes "/login" with its page.
        restoring = false;
        router.reevaluate();
        QCOMPARE(router.location(), landing);
        QCOMPARE(router.page(), AppRouter::resolve(landing).page);
    }
};

VESK_TEST_MAIN(TestRouter)
#include "tst_router.moc"
