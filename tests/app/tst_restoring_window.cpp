// The main window made while start-up still restores the session, as start-up makes it. When a
// session may be restored, the shell is there at once with no page, and the first page it shows
// is the one the session calls for (the sign-in page or the member's), never the other one first;
// a link opened meanwhile waits for the session too. A stored session that the service no longer
// accepts lands on the sign-in page without the member's page showing first, and nothing that
// needs the bearer goes out without a token the service accepts. When nothing was noted as
// stored, the sign-in page shows at once, and a token stored by a version that kept no note still
// opens its session when the restoration finds it. Real QML, the container over the stand-in's
// sample world.
#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "await.h"
#include "chat_endpoints.h"
#include "container_rig.h"
#include "core/desktop/deep_link.h"
#include "test_main.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::findItem;

class TestRestoringWindow : public QObject {
    Q_OBJECT

private slots:
    void showsOnlyThePageTheSessionCallsFor_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("noted");
        QTest::addColumn<bool>("revoked");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("location");

        const QStringList chat{QStringLiteral("ChatPage")};
        const QStringList login{QStringLiteral("LoginPage")};
        QTest::newRow("stored session") << true << true << false << QString() << chat << "/chat";
        QTest::newRow("stored session, a conversation's link")
            << true << true << false << "/chat/c-general" << chat << "/chat/c-general";
        QTest::newRow("stored session the service no longer accepts")
            << true << true << true << QString() << login << "/login";
        QTest::newRow("stored session the service no longer accepts, a conversation's link")
            << true << true << true << "/chat/c-general" << login << "/login";
        QTest::newRow("noted, but nothing stored") << false << true << false << QString() << login << "/login";
        QTest::newRow("nothing stored") << false << false << false << QString() << login << "/login";
        QTest::newRow("nothing stored, a conversation's link")
            << false << false << false << "/chat/c-general" << login << "/login";
        QTest::newRow("stored by a version that kept no note")
            << true << false << false << QString() << login + chat << "/chat";
    }

    void showsOnlyThePageTheSessionCallsFor()
    {
        QFETCH(bool, stored);
        QFETCH(bool, noted);
        QFETCH(bool, revoked);
        QFETCH(QString, link);
        QFETCH(QStringList, pages);
        QFETCH(QString, location);

        vesk::test::ContainerRig rig;
        ChatEndpoints chat{rig.service, *rig.identity};
        QString problem;
        QVERIFY2(rig.loadSampleWorld(chat, &problem), qPrintable(problem));
        if (stored)
            rig.storeRefreshTokenOf(QStringLiteral("u-ada"));
        // Signed out elsewhere since: the service refuses the stored token.
        if (revoked)
            rig.identity->refreshTokens.clear();
        if (noted)
            rig.noteStoredSession();
        // The keyring answers later, as the real one does.
        rig.secrets->latency = std::chrono::milliseconds(50);
        std::unique_ptr<AppDependencies> dependencies = rig.container();
        DeepLinkInbox inbox;
        if (!link.isEmpty())
            inbox.deliver(link);

        QCOMPARE(dependencies->sessionMayBeRestored(), noted);
        QCoro::Task<bool> restoration = dependencies->restaurerSession();
        QCOMPARE(dependencies->sessionRestoring(), noted);
        auto root = std::make_unique<RootApplication>(*dependencies, &inbox, false);
        QStringList pagesShown{root->router().page()};
        connect(&root->router(), &AppRouter::locationChanged, this, [&] { pagesShown << root->router().page(); });
        root->start();
        AppScope::instance().install(root.get());
        std::unique_ptr<QQmlApplicationEngine> engine = vesk::test::ContainerRig::mainWindowEngine();
        QQuickWindow *window = vesk::test::ContainerRig::mainWindow(*engine);
        QVERIFY(window);
        root->ouvrirLeLien();

        // Made before the session is known: the shell and its hosts, and no page while a session
        // may be restored; the sign-in page at once otherwise.
        QVERIFY(findItem(window->contentItem(), QStringLiteral("appShell")));
        QQuickItem *pageLoader = findItem(window->contentItem(), QStringLiteral("pageLoader"));
        QVERIFY(pageLoader);
        QCOMPARE(bool(pageLoader->property("item").value<QQuickItem *>()), !noted);
        QCOMPARE(root->router().page(), noted ? QString() : QStringLiteral("LoginPage"));
        QCOMPARE(dependencies->sessionRestoring(), noted);
        // The reads in flight keep their delay; what the session writes later must not outlive
        // the store.
        rig.secrets->latency = std::chrono::milliseconds(0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(vesk::test::await(std::move(restoration)), stored && !revoked);
        QVERIFY(!dependencies->sessionRestoring());
        QTRY_VERIFY(pageLoader->property("item").value<QQuickItem *>());
        QCOMPARE(root->router().page(), pages.last());
        QCOMPARE(root->router().location(), location);
        pagesShown.removeAll(QString());
        pagesShown.removeDuplicates();
        QCOMPARE(pagesShown, pages);
        // What the restoration found is noted for the next start.
        QCOMPARE(dependencies->sessionMayBeRestored(), (stored || noted) && !revoked);
        // Nothing that needs the bearer went out without a token the service accepts.
        for (const Request &request : rig.service.requests()) {
            if (!request.path.startsWith(QStringLiteral("/api/v1/auth/")))
                QVERIFY2(!rig.identity->bearerUser(request).isEmpty(), qPrintable(request.path));
        }

        vesk::test::ContainerRig::settle(*dependencies);
        engine.reset();
        AppScope::instance().install(nullptr);
        root.reset();
        if (stored && !revoked)
            vesk::test::await(dependencies->signOut());
    }
};

VESK_TEST_MAIN(TestRestoringWindow)
#include "tst_restoring_window.moc"
