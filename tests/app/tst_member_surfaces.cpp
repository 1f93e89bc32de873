// The member's own surfaces (profile sheet, status message dialog, sign-out confirmation,
// incoming-call banner, policy-denied banner) in real QML over the window's real container,
// which talks to the stand-in: requests, live events and failures go through the client's own
// network stack.
#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/di/dnd_registry.h"
#include "app/di/incoming_call_registry.h"
#include "app/router/app_router.h"
#include "app/session/session_cubit.h"
#include "app/shell/root_application.h"
#include "core/api/api_client.h"
#include "core/auth/session.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/realtime/stomp_vesk_event_stream.h"
#include "design_testkit.h"
#include "features/chat/data/chat_store.h"
#include "features/common/data/directory_cache.h"
#include "realtime_endpoint.h"
#include "screenshot.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vesk;
using namespace vesk::standin;
using namespace Qt::StringLiterals;

namespace {

// The same constants serve to register routes, script replies and look up requests, so the three
// cannot drift apart.
const QString kMine = u"/api/v1/me/custom-status"_s;
const QString kDnd = u"/api/v1/me/vesk/dnd"_s;

// The body lands inside the root Item. A "property alias" written at its start therefore belongs
// to the root, where the tests read it through scene.root()->property().
QByteArray qml(const QByteArray &body)
{
    return "import QtQuick\nimport Vesk.App\nItem {\n" + body + "\n}\n";
}

} // namespace

class TestMemberSurfaces : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    // Members are destroyed in reverse order, so the root goes before the container it was built
    // on, and the container before the service it talks to.
    std::unique_ptr<StandInService> service;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
    // The resolve route reads this when a request arrives, so a test fills it before the lookup it
    // wants answered.
    QHash<QString, QJsonObject> directory; // what the people directory knows, by id

    // Signs `userId` in and starts the window's holders as start-up does.
    void startWindow(const QString &userId = u"me"_s)
    {
        // The session is opened before the application is built on its container, and the
        // application is installed in the scope before it starts.
        QVERIFY(container->session().open(test::memberToken(userId)));
        root = std::make_unique<RootApplication>(*container, nullptr, false);
        AppScope::instance().install(root.get());
        root->start();
        test::useLanguage(false); // the theme state restored at start follows the system's
        // Presence goes out over the live link: a choice made before it is up falls back.
        QTRY_VERIFY(container->eventStream().peutEmettre());
    }

    // Valid between startWindow() and cleanup(), which destroys the root.
    SessionCubit &session() const { return root->sessionCubit(); }

    // The click goes to the view at the item's centre, not to the item itself, so anything lying
    // on top there takes it. That is why tests wait for a menu or dialog to close before they
    // click on what was behind it.
    static void click(test::QmlScene &scene, QQuickItem *item)
    {
        QVERIFY(item);
        QVERIFY(item->isVisible());
        QTest::mouseClick(&scene.view(), Qt::LeftButton, {}, test::QmlScene::centreOf(item).toPoint());
    }

    static void click(test::QmlScene &scene, const QString &objectName) { click(scene, scene.find(objectName)); }

    // A missing item gives "<missing>", which keeps it apart from an item whose text is empty.
    // Other properties are converted to text as well, so a true bool reads "true". Visibility is
    // not looked at.
    static QString textOf(test::QmlScene &scene, const QString &objectName, const char *property = "text")
    {
        QQuickItem *item = scene.find(objectName);
        return item ? item->property(property).toString() : u"<missing>"_s;
    }

    // The visible item named `objectName` whose text is `text` (menu entries share one name).
    static QQuickItem *labelledItem(QQuickItem *root, const QString &objectName, const QString &text)
    {
        // Hidden items are skipped with all their children, so an entry of a closed menu is not
        // found. The search goes depth first and returns the first match.
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == objectName && root->property("text").toString() == text)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = labelledItem(child, objectName, text))
                return found;
        }
        return nullptr;
    }

    // False for a hidden item and for one that does not exist. A test that has to tell the two
    // apart calls scene.find() itself.
    static bool shown(test::QmlScene &scene, const QString &objectName)
    {
        QQuickItem *item = scene.find(objectName);
        return item && item->isVisible();
    }

private slots:
    // One container for the run, as in the application: it lives as long as the process, and
    // requests of its clients may still be on their way when a test ends.
    void initTestCase()
    {
        folder = std::make_unique<QTemporaryDir>();
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        // Answers with the people it knows and leaves out the others: asked for "me" and "ada"
        // while the directory holds only "ada", it returns an array of one.
        service->route("POST", u"/api/v1/users/resolve"_s, [this](const Request &request) {
            QJsonArray found;
            for (const QJsonValue &id : request.json().toObject().value(u"ids"_s).toArray())
                if (directory.contains(id.toString()))
                    found.append(directory.value(id.toString()));
            return Reply::json(found);
        });
        // The save is answered with its own body, so the client gets back the message and end time
        // it sent.
        service->route("PUT", kMine, [](const Request &request) { return Reply::json(request.json()); });
        service->route("DELETE", kMine, [](const Request &) { return Reply::empty(); });
        service->route("PATCH", kDnd, [](const Request &) { return Reply::empty(); });
        service->route("DELETE", kDnd, [](const Request &) { return Reply::empty(); });
        AppDependencies::Options options;
        // Credentials stay in memory and in the temporary folder, so a run does not touch the
        // keyring of the machine.
        options.secureStore = std::make_shared<InMemorySecureStore>();
        options.credentialFolder = folder->path();
        // The service has to be started by now, since its address is read here.
        container = std::make_unique<AppDependencies>(AppConfig(service->apiBaseUrl().toString()), options);
    }

    void cleanupTestCase()
    {
        // The last requests end before their clients go.
        QTRY_COMPARE(container->apiClient().rawClient().requestsInFlight(), 0);
        // The container goes first, so that its clients are gone before the service they talk to.
        container.reset();
        service.reset();
    }

    // Runs before each test and each data row. Emptying the request log lets a test count its
    // requests from zero.
    void init()
    {
        test::useLanguage(false);
        service->clearRequests();
    }

    void cleanup()
    {
        // The scope lets go of the root before the root is destroyed, otherwise it would keep a
        // dangling pointer.
        AppScope::instance().install(nullptr);
        root.reset();
        // The cache belongs to the shared container, so names resolved in one test would otherwise
        // turn up in the next.
        container->directoryCache().vider();
        directory.clear();
        test::useTheme(false);
        test::useLanguage(false);
    }

    // A save the service refuses stays on screen as failed, with Retry; the retry sends the same
    // message with the end time chosen at first, and only its success closes the dialog.
    void aRefusedStatusMessageIsShownAsFailedAndRetried()
    {
        startWindow();
        test::QmlScene scene({480, 640});
        QVERIFY(scene.load(qml(R"(property alias route: route
            StatusMessageDialogRoute { id: route })")));
        QObject *route = scene.root()->property("route").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(route, "open"));
        QTRY_VERIFY(route->property("opened").toBool());

        QTRY_VERIFY(shown(scene, u"statusMessageInput"_s));
        QVERIFY(!shown(scene, u"clearStatusMessage"_s)); // nothing to clear yet
        // Typed keys reach the field only if the window is active and the field has focus, hence
        // the activation and then the click on the field's box.
        scene.view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene.view()));
        click(scene, u"fieldBox"_s);
        for (const char key : QByteArrayLiteral("In a workshop"))
            QTest::keyClick(&scene.view(), key);
        QTRY_COMPARE(textOf(scene, u"statusMessageInput"_s), u"In a workshop"_s);
        // An end an hour from now, so the message has an end time the retry must keep.
        QQuickItem *expiry = scene.find(u"statusExpiryChoice"_s);
        QVERIFY(expiry);
        // The search starts from the expiry choice, so a dropdown field elsewhere in the scene
        // cannot be picked by mistake.
        click(scene, test::findItem(expiry, u"dropdownField"_s));
        QQuickItem *oneHour = nullptr;
        // The menu opens as a popup outside the expiry choice, so the search starts from the
        // window's content item. The assignment inside the macro runs again at each try until the
        // entry is visible.
        QTRY_VERIFY((oneHour = labelledItem(scene.view().contentItem(), u"menuItemLabel"_s, u"1 hour"_s)));
        click(scene, oneHour);
        QTRY_COMPARE(textOf(scene, u"dropdownText"_s), u"1 hour"_s);
        QObject *menu = expiry->findChild<QObject *>(u"dropdownMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(!menu->property("visible").toBool()); // closed, so it takes no more clicks

        // One reply is scripted, so the first save is refused and the retry falls through to the
        // echoing route. The 100 ms delay leaves time to observe the saving state before the
        // refusal arrives.
        service->script("PUT", kMine, {Reply::failure(503).after(std::chrono::milliseconds(100))});
        click(scene, u"doneStatusMessage"_s);
        QTRY_VERIFY(session().state().statusSaving);
        QTRY_COMPARE(textOf(scene, u"doneStatusMessage"_s, "label"), u"Saving…"_s);
        QTRY_VERIFY(session().state().statusSaveFailed);
        QVERIFY(route->property("opened").toBool()); // a refused save does not close the dialog
        QTRY_VERIFY(shown(scene, u"statusSaveFailure"_s));
        QCOMPARE(textOf(scene, u"statusSaveFailure"_s), u"The service is having trouble. Try again later."_s);
        // The refused text stays in the state; the retry takes it from there.
        QCOMPARE(session().state().statusMessage, u"In a workshop"_s);

        const QList<Request> refused = service->requestsTo("PUT", kMine);
        QCOMPARE(refused.size(), 1);
        const QJsonValue firstEnd = refused.at(0).json().toObject().value(u"clearAfter"_s);
        QVERIFY2(firstEnd.isString(), "the chosen end time was not sent");
        const QDateTime end = QDateTime::fromString(firstEnd.toString(), Qt::ISODateWithMs);
        QVERIFY(end.isValid());
        // Some time has passed since the end was computed, so a margin is allowed: an end chosen 2
        // seconds ago is 3598 seconds away, which is 2 off and well under 60.
        QVERIFY(std::abs(QDateTime::currentDateTimeUtc().secsTo(end) - 3600) < 60);
        // The retry must keep the first end time: wait until a new one would differ from it.
        QTRY_VERIFY(QDateTime::currentDateTimeUtc().addSecs(3600) > end);
        click(scene, u"statusSaveRetry"_s);
        QTRY_VERIFY(!route->property("visible").toBool());
        QVERIFY(!session().state().statusSaveFailed);
        // The log still holds the refused request, so the retry is the second entry, at index 1.
        const QList<Request> puts = service->requestsTo("PUT", kMine);
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts.at(1).json().toObject().value(u"statusText"_s).toString(), u"In a workshop"_s);
        // The JSON values are compared as sent. After the wait above, an end time computed afresh
        // would give a different string.
        QCOMPARE(puts.at(1).json().toObject().value(u"clearAfter"_s), firstEnd);
    }

    // The presence menu, where a status message is set on the desktop, says why the last one did
    // not reach the service, in the member's language; once a save goes through it says nothing.
    void thePresenceMenuSaysWhenTheStatusMessageWasNotSaved()
    {
        startWindow();
        // Comes after startWindow(), which sets the language to English.
        test::useLanguage(true);
        test::QmlScene scene({480, 640});
        QVERIFY(scene.load(qml(R"(property alias menu: menu
            Item { id: anchor; objectName: "anchor"; x: 400; width: 40; height: 40 }
            PresenceMenu { id: menu })")));
        QObject *menu = scene.root()->property("menu").value<QObject *>();
        QQuickItem *anchor = scene.find(u"anchor"_s);
        const auto openMenu = [&] {
            // A QML function with untyped parameters takes QVariant arguments, so the anchor is
            // wrapped in one.
            QVERIFY(QMetaObject::invokeMethod(menu, "openAt", Q_ARG(QVariant, QVariant::fromValue(anchor))));
            QTRY_VERIFY(menu->property("opened").toBool());
        };
        const auto closeMenu = [&] {
            QMetaObject::invokeMethod(menu, "close");
            // A popup stays visible until its closing transition has ended, so this waits for the
            // menu to be really gone.
            QTRY_VERIFY(!menu->property("visible").toBool());
        };

        // A 429 has a message of its own, different from the one the dialog test expects for a
        // 503.
        service->script("PUT", kMine, {Reply::failure(429)});
        session().setStatusMessage(u"En atelier"_s, StatusExpiry::Today);
        QTRY_VERIFY(session().state().statusSaveFailed);
        openMenu();
        QCOMPARE(textOf(scene, u"presenceMenuStatusMessage"_s), u"En atelier"_s);
        QVERIFY(shown(scene, u"presenceMenuStatusFailure"_s));
        QCOMPARE(
            textOf(scene, u"presenceMenuStatusFailure"_s), u"Trop de demandes. Réessayez dans quelques instants."_s);
        closeMenu();

        // The retry takes no arguments: the session cubit still holds the refused message.
        session().retryStatusMessage();
        QTRY_VERIFY(!session().state().statusSaving);
        QVERIFY(!session().state().statusSaveFailed);
        openMenu();
        QCOMPARE(textOf(scene, u"presenceMenuStatusMessage"_s), u"En atelier"_s);
        QVERIFY(!shown(scene, u"presenceMenuStatusFailure"_s));
        closeMenu();
    }

    // The sheet's second line: the status message, else the member's own address, else nothing.
    void theSheetShowsTheStatusOrTheMembersOwnAddressOnly_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("own address") << u"ada@quenor.example"_s << QString() << u"ada@quenor.example"_s;
        QTest::newRow("no address") << QString() << QString() << QString();
        QTest::newRow("status first") << u"ada@quenor.example"_s << u"Lunch"_s << u"Lunch"_s;
    }

    void theSheetShowsTheStatusOrTheMembersOwnAddressOnly()
    {
        QFETCH(QString, email);
        QFETCH(QString, status);
        QFETCH(QString, secondLine);
        // With no address the field is left out of the record, not sent as an empty string.
        QJsonObject ada{{u"id"_s, u"me"_s}, {u"firstName"_s, u"Ada"_s}, {u"lastName"_s, u"Lovelace"_s}};
        if (!email.isEmpty())
            ada.insert(u"email"_s, email);
        directory.insert(u"me"_s, ada);
        startWindow();
        // The name comes from the directory's answer, so once it is there the whole record has
        // arrived and the sheet can be checked without waiting.
        QTRY_COMPARE(session().state().name(), u"Ada Lovelace"_s);
        if (!status.isEmpty())
            session().setStatusMessage(status, StatusExpiry::Today);

        test::QmlScene scene({400, 700});
        QVERIFY(scene.load(qml("ProfileSheet { anchors.fill: parent }")));
        QCOMPARE(textOf(scene, u"profileName"_s), u"Ada Lovelace"_s);
        // Checks both directions: the line shows when there is something to say and is hidden when
        // there is not.
        QCOMPARE(shown(scene, u"profileSecondLine"_s), !secondLine.isEmpty());
        if (!secondLine.isEmpty())
            QCOMPARE(textOf(scene, u"profileSecondLine"_s), secondLine);
        QVERIFY(!shown(scene, u"statusSaveNotice"_s));
    }

    // Presence rows set the presence and keep the sheet; do-not-disturb offers its durations, and
    // any other choice lifts a running period.
    void presenceRowsDriveThePresenceAndDoNotDisturb()
    {
        startWindow();
        test::QmlScene scene({400, 700});
        QVERIFY(scene.load(qml("ProfileSheet { anchors.fill: parent }")));
        QVERIFY(!shown(scene, u"dndDurations"_s));

        // Row names end in the number of the enum value. The literal "presenceRow-3" further down
        // names this same row, so it has to change if the value of DoNotDisturb does.
        click(scene, u"presenceRow-"_s + QString::number(int(PresenceStatus::DoNotDisturb)));
        // The state changes within the click itself, so it is compared at once. What depends on
        // the network is waited for.
        QCOMPARE(session().state().user.presence, PresenceStatus::DoNotDisturb);
        QTRY_VERIFY(shown(scene, u"dndDurations"_s));
        QCOMPARE(textOf(scene, u"presenceRow-3"_s, "selected"), u"true"_s);

        click(scene, u"dndDuration-1"_s); // one hour
        // The period is active locally before the service has heard of it; the PATCH follows on
        // its own time.
        QVERIFY(container->dndRegistry().actif());
        QTRY_COMPARE(service->requestsTo("PATCH", kDnd).size(), 1);

        // Choosing another presence ends the period locally at once and then sends the DELETE that
        // ends it on the service.
        click(scene, u"presenceRow-"_s + QString::number(int(PresenceStatus::Available)));
        QCOMPARE(session().state().user.presence, PresenceStatus::Available);
        QVERIFY(!container->dndRegistry().actif());
        QTRY_COMPARE(service->requestsTo("DELETE", kDnd).size(), 1);
        QTRY_VERIFY(!shown(scene, u"dndDurations"_s));
    }

    // The sheet's rows lead on: the status dialog, the sign-out confirmation, the settings.
    void theSheetsRowsLeadToTheirDialogsAndPages()
    {
        startWindow();
        test::QmlScene scene({400, 800});
        QVERIFY(scene.load(qml(R"(property alias profile: profile
            ProfileSheetRoute { id: profile })")));
        QObject *profile = scene.root()->property("profile").value<QObject *>();
        QObject *sheet = profile->property("sheet").value<QObject *>();
        // Waits until the sheet is fully open, because a click aims at a row's centre and the row
        // may still be moving during the opening transition.
        const auto openSheet = [&] {
            QVERIFY(QMetaObject::invokeMethod(profile, "open"));
            QTRY_VERIFY(sheet->property("opened").toBool());
        };

        openSheet();
        click(scene, u"notificationsRow"_s);
        QTRY_COMPARE(root->router().location(), u"/settings?section=notifications"_s);
        // The row closes the sheet after navigating. The next openSheet() needs it closed, or it
        // would find the old one still open.
        QTRY_VERIFY(!sheet->property("visible").toBool());

        openSheet();
        click(scene, u"setStatusMessageRow"_s);
        QObject *statusDialog = profile->property("statusMessageDialog").value<QObject *>();
        QTRY_VERIFY(statusDialog->property("opened").toBool());
        click(scene, u"cancelStatusMessage"_s);
        QTRY_VERIFY(!statusDialog->property("visible").toBool());

        // Sign-out asks first; cancelling keeps the member signed in.
        openSheet();
        click(scene, u"signOutRow"_s);
        QObject *signOut = profile->property("signOutDialog").value<QObject *>();
        QTRY_VERIFY(signOut->property("opened").toBool());
        click(scene, u"cancelSignOut"_s);
        QTRY_VERIFY(!signOut->property("visible").toBool());
        QVERIFY(container->session().isOpen());

        // The spy counts from its creation, so it is made just before the pass that confirms.
        QSignalSpy signedOut(&AppScope::instance(), &AppScope::signedOut);
        openSheet();
        click(scene, u"signOutRow"_s);
        QTRY_VERIFY(signOut->property("opened").toBool());
        click(scene, u"confirmSignOut"_s);
        // The signal is the last step of signing out: once it has arrived, the closed session, the
        // login page and the logout request are all checked without waiting.
        QTRY_COMPARE(signedOut.size(), 1);
        QVERIFY(!container->session().isOpen());
        QCOMPARE(root->router().location(), u"/login"_s);
        QCOMPARE(service->requestsTo("POST", u"/api/v1/auth/logout"_s).size(), 1);
    }

    // A ring pushed over the live link shows the banner with the caller's name from the
    // directory; it leaves when the ring times out, and on Decline; Join opens the call's
    // meeting with its identifier kept as one path segment. Decline also declines on the service.
    void theIncomingCallBannerFollowsTheRingingCall()
    {
        directory.insert(
            u"ada"_s, QJsonObject{{u"id"_s, u"ada"_s}, {u"firstName"_s, u"Ada"_s}, {u"lastName"_s, u"Lovelace"_s}});
        startWindow();
        // The banner names only callers the directory holds already.
        container->directoryCache().ensure({u"ada"_s});
        QTRY_VERIFY(container->directoryCache()[u"ada"_s].has_value());
        IncomingCallRegistry &calls = container->incomingCalls();
        // A short ring lets the test see the call ring out without a long wait.
        calls.setRingTimeout(std::chrono::milliseconds(300));

        test::QmlScene scene({640, 400});
        QVERIFY(scene.load(qml("IncomingCallBanner { anchors.fill: parent }")));
        QVERIFY2(!scene.find(u"incomingCallBanner"_s), "the card is made only while a call rings");

        // The push returns how many subscribers it reached, and the macro repeats it until that is
        // 1. Pushes made before the client has subscribed reach nobody, and a ring may be sent
        // more than once under the same call id.
        const auto ring = [&](const QString &callId, const QString &channel) {
            const QJsonObject event{{u"type"_s, u"CALL_RINGING"_s},
                {u"data"_s,
                    QJsonObject{{u"channelId"_s, channel}, {u"callId"_s, callId}, {u"actorUserId"_s, u"ada"_s}}}};
            // The live link subscribes on its own time after the window starts.
            QTRY_COMPARE(
                service->realtime()->push("/user/queue/calls", QJsonDocument(event).toJson(QJsonDocument::Compact)), 1);
        };

        ring(u"k1"_s, u"c1"_s);
        QTRY_VERIFY(shown(scene, u"incomingCallBanner"_s));
        QTRY_COMPARE(textOf(scene, u"incomingCallTitle"_s), u"Ada Lovelace"_s);
        QCOMPARE(textOf(scene, u"incomingCallSubtitle"_s), u"Incoming call"_s);
        // Looks for the item itself and not its visibility, since the card must be destroyed when
        // the call ends, not merely hidden.
        QTRY_VERIFY(!scene.find(u"incomingCallBanner"_s)); // rang out
        QVERIFY(!calls.ringing());

        ring(u"k2"_s, u"c1"_s);
        QTRY_VERIFY(shown(scene, u"incomingCallBanner"_s));
        // The ":id" segment matches whichever call is declined, and requestsTo() is asked with the
        // same pattern. The path compared below then shows that the call was k2.
        service->route("POST", u"/api/v1/calls/:id/decline"_s, [](const Request &) { return Reply::empty(); });
        click(scene, u"declineCall"_s);
        QVERIFY(!calls.ringing());
        QTRY_VERIFY(!shown(scene, u"incomingCallBanner"_s));
        // Decline tells the service, so the caller learns of it.
        QTRY_COMPARE(service->requestsTo("POST", u"/api/v1/calls/:id/decline"_s).size(), 1);
        QCOMPARE(
            service->requestsTo("POST", u"/api/v1/calls/:id/decline"_s).first().path, u"/api/v1/calls/k2/decline"_s);

        // Long enough that the call cannot ring out before Join is clicked.
        calls.setRingTimeout(std::chrono::seconds(45));
        // The channel id contains a slash on purpose. Encoded it gives /meeting/team%2F42/prejoin;
        // left as it is, "team" and "42" would be two path segments.
        ring(u"k3"_s, u"team/42"_s);
        QTRY_VERIFY(shown(scene, u"incomingCallBanner"_s));
        click(scene, u"joinCall"_s);
        QVERIFY(!calls.ringing());
        QCOMPARE(root->router().location(), u"/meeting/team%2F42/prejoin"_s);
        QTRY_VERIFY(!shown(scene, u"incomingCallBanner"_s));
        // Joining is no refusal.
        QCOMPARE(service->requestsTo("POST", u"/api/v1/calls/:id/decline"_s).size(), 1);
    }

    void thePolicyBannerExplainsTheRefusalUntilDismissed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("explanation");
        // Two codes have an explanation of their own. A code without one, here geo_blocked, gets
        // the general text, which is checked in both languages.
        QTest::newRow("network")
            << u"access_policy_denied"_s << false
            << u"Your network is not allowed by your organization’s access policy. Your session is "
               u"kept: try again from an allowed network."_s;
        QTest::newRow("second factor") << u"mfa_enrollment_required"_s << false
                                       << u"Your organization requires a second factor (MFA) that is not enrolled on "
                                          u"your account yet."_s;
        QTest::newRow("other code") << u"geo_blocked"_s << false
                                    << u"Your organization denied access. Your session is kept: try again from an "
                                       u"allowed network."_s;
        QTest::newRow("other code, French")
            << u"geo_blocked"_s << true
            << u"Votre organisation a refusé l’accès. Votre session est conservée : réessayez depuis un réseau autorisé."_s;
    }

    void thePolicyBannerExplainsTheRefusalUntilDismissed()
    {
        QFETCH(QString, code);
        QFETCH(bool, french);
        QFETCH(QString, explanation);
        startWindow();
        // Set after startWindow(), which would put it back to English.
        test::useLanguage(french);
        test::QmlScene scene({640, 300});
        QVERIFY(scene.load(qml("PolicyDeniedBanner { objectName: \"banner\"; width: parent.width }")));
        QQuickItem *banner = scene.find(u"banner"_s);
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        QCOMPARE(banner->height(), 0.0); // takes no room without a refusal

        // The refusal is reported to the session directly, so no request has to be refused for the
        // banner to show.
        container->session().signalerRefusPolitique(code);
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(banner->height() > 0);
        QCOMPARE(textOf(scene, u"policyDeniedExplanation"_s), explanation);
        click(scene, u"policy-denied-dismiss"_s);
        QTRY_VERIFY(!banner->isVisible());
        // Dismissing clears the refusal in the session and does not just hide the banner. That is
        // what lets the same code count as a new refusal below.
        QCOMPARE(container->session().refusPolitique(), std::nullopt);

        container->session().signalerRefusPolitique(code); // the same refusal again shows again
        QTRY_VERIFY(banner->isVisible());
    }

    // For people to look at: the sheet with a failed status save and the ringing banner.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? u"dark"_s : u"light"_s;
        directory.insert(u"me"_s,
            QJsonObject{{u"id"_s, u"me"_s}, {u"firstName"_s, u"Ada"_s}, {u"lastName"_s, u"Lovelace"_s},
                {u"email"_s, u"ada@quenor.example"_s}});
        directory.insert(
            u"bo"_s, QJsonObject{{u"id"_s, u"bo"_s}, {u"firstName"_s, u"Bo"_s}, {u"lastName"_s, u"Marsh"_s}});
        startWindow();
        // Chosen after startWindow(), because the start restores a theme state of its own.
        test::useTheme(dark);
        QTRY_COMPARE(session().state().name(), u"Ada Lovelace"_s);
        session().setPresenceStatus(PresenceStatus::DoNotDisturb);
        // Scripted before the message is set, since setting it sends the save that has to fail.
        service->script("PUT", kMine, {Reply::failure(500)});
        session().setStatusMessage(u"Workshop until 3 pm, answers will be slow"_s, StatusExpiry::Today);
        QTRY_VERIFY(session().state().statusSaveFailed);

        test::QmlScene sheetScene({400, 760});
        QVERIFY(sheetScene.load(qml(R"(property alias profile: profile
            Rectangle { anchors.fill: parent; color: "#808080" }
            ProfileSheetRoute { id: profile })")));
        QObject *profile = sheetScene.root()->property("profile").value<QObject *>();
        QObject *sheet = profile->property("sheet").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(profile, "open"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(!test::saveScreenshot(&sheetScene.view(), u"profile-sheet-"_s + theme).isEmpty());

        Conversation team;
        team.id = u"c9"_s;
        team.name = u"Design review"_s;
        ChatStore::instance()->add(team);
        test::QmlScene bannerScene({720, 300});
        // The qml() helper imports Vesk.App alone. The backdrop takes its colour from FluentTheme,
        // so the import of Vesk.Design is added to the finished text.
        QVERIFY(bannerScene.load(qml(R"(Rectangle { anchors.fill: parent; color: FluentTheme.colors.background2 }
            IncomingCallBanner { anchors.fill: parent })")
                                     .replace("import Vesk.App", "import Vesk.App\nimport Vesk.Design")));
        // The banner takes the caller's name from the cache, so Bo has to be resolved before the
        // call rings.
        container->directoryCache().ensure({u"bo"_s});
        QTRY_VERIFY(container->directoryCache()[u"bo"_s].has_value());
        // Rings through the registry directly, without the live link. The values are the call, its
        // channel, which is the conversation added above, and the caller.
        container->incomingCalls().sonner(IncomingCall{u"k9"_s, u"c9"_s, u"bo"_s});
        QTRY_COMPARE(textOf(bannerScene, u"incomingCallTitle"_s), u"Bo Marsh"_s);
        QCOMPARE(textOf(bannerScene, u"incomingCallSubtitle"_s), u"Incoming call"_s);
        QVERIFY(!test::saveScreenshot(&bannerScene.view(), u"incoming-call-banner-"_s + theme).isEmpty());
        // The registry outlives this test, so the call is ended here and does not ring on into the
        // next row.
        container->incomingCalls().raccrocher();
    }
};

// The class is declared in a source file, so the moc output included below has to come after it.
VESK_TEST_MAIN(TestMemberSurfaces)
#include "tst_member_surfaces.moc"
