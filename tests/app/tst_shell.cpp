// The main window with its real QML over a signed-in container on the stand-in: which destination
// the header and the tab bar mark, the switch between the desktop and phone shells, the search
// palette, navigation, badges, the overlays' hooks, and screenshots of the shell.
#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/di/badge_counts.h"
#include "app/router/app_router.h"
#include "app/session/session_cubit.h"
#include "app/shell/page_directory.h"
#include "app/shell/root_application.h"
#include "app/shell/shell_requests.h"
#include "app/theme/theme_cubit.h"
#include "container_rig.h"
#include "core/auth/session.h"
#include "sample_data.h"
#include "screenshot.h"
#include "test_main.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::findItem;

namespace {

// A member signed in on the stand-in's sample data, the root application, and the main window.
struct ShellRig : vesk::test::ContainerRig {
    std::unique_ptr<AppDependencies> dependencies;
    std::unique_ptr<RootApplication> root;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    ShellRig()
    {
        QString problem;
        const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
        if (!loadSampleData(service, sample, &problem))
            qFatal("sample data: %s", qPrintable(problem));
        dependencies = container();
        const auto [access, refresh] = identity->signIn(QStringLiteral("u-ada"));
        dependencies->session().openWith(access, refresh);
        root = std::make_unique<RootApplication>(*dependencies, nullptr, false);
        root->start();
        AppScope::instance().install(root.get());

        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        vesk::test::failOnQmlWarnings(engine.get());
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        if (!window)
            qFatal("the main window did not load");
        // The phone layout is below the desktop minimum width.
        window->setMinimumSize(QSize(320, 400));
        window->resize(1280, 800);
        window->show();
    }

    ~ShellRig()
    {
        engine.reset();
        AppScope::instance().install(nullptr);
        root.reset();
        dependencies.reset();
    }

    AppRouter &router() const { return root->router(); }
    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    QQuickItem *page() const { return item(QStringLiteral("appShell"))->property("page").value<QQuickItem *>(); }

    void resize(int width)
    {
        window->resize(width, 800);
        QTRY_COMPARE(window->contentItem()->width(), qreal(width));
        QCoreApplication::processEvents();
    }

    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    bool paletteOpen() const
    {
        return item(QStringLiteral("searchPaletteHost"))->property("item").value<QObject *>() != nullptr;
    }
};

ShellRig *rig = nullptr;

// QTest types into widgets only.
void typeText(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(rig->window, c.toLatin1());
}

QString currentHeaderItem()
{
    for (const char *name : {"activity", "chat", "teams", "calendar", "calls", "files", "more", "apps"}) {
        QQuickItem *item = rig->item(QStringLiteral("headerNav-") + QLatin1String(name));
        if (item && item->property("current").toBool())
            return QLatin1String(name);
    }
    return {};
}

QString currentTab()
{
    QString found;
    for (const char *name : {"activity", "chat", "teams", "calendar", "more"}) {
        QQuickItem *tab = rig->item(QStringLiteral("mobileTab-") + QLatin1String(name));
        if (tab && tab->property("selected").toBool())
            found = QLatin1String(name);
    }
    return found;
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        rig = new ShellRig;
        QVERIFY(QTest::qWaitForWindowExposed(rig->window));
        rig->window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(rig->window));
        // The identity comes from the directory of sample people.
        QTRY_COMPARE(rig->root->sessionCubit().state().name(), QStringLiteral("Ada Lovelace"));
    }

    void cleanupTestCase()
    {
        delete rig;
        rig = nullptr;
    }

    void init()
    {
        rig->dependencies->badgeCounts().setActivityUnread(0);
        rig->root->themeCubit().setDarkMode(false);
        rig->router().go(QStringLiteral("/chat"));
        rig->resize(1280);
    }

    void everyPageOfTheRouterTableLoads()
    {
        QQmlEngine &engine = *rig->engine;
        for (const QString &page : PageDirectory::pages()) {
            QQmlComponent component(&engine, PageDirectory::url(page));
            QVERIFY2(component.isReady(), qPrintable(page + QLatin1Char(' ') + component.errorString()));
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(page));
        }
        QQmlComponent palette(&engine, PageDirectory::searchPaletteUrl());
        QVERIFY2(palette.isReady(), qPrintable(palette.errorString()));
    }

    void destinationsAreMarkedByLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("tabBarShown");
        QTest::newRow("chat") << "/chat"
                              << "ChatPage"
                              << "chat"
                              << "chat" << true;
        QTest::newRow("a conversation") << "/chat/c-1"
                                        << "ChatPage"
                                        << "chat"
                                        << "chat" << false;
        QTest::newRow("a team") << "/teams?team=t1"
                                << "TeamsPage"
                                << "teams"
                                << "teams" << true;
        QTest::newRow("a channel") << "/teams/ch-1"
                                   << "TeamsPage"
                                   << "teams"
                                   << "teams" << false;
        QTest::newRow("a meeting of the calendar") << "/calendar/m-1"
                                                   << "MeetingDetailsPage"
                                                   << "calendar"
                                                   << "calendar" << false;
        QTest::newRow("calls") << "/calls"
                               << "CallsPage"
                               << "calls"
                               << "more" << true;
        QTest::newRow("files") << "/files"
                               << "FilesPage"
                               << "files"
                               << "more" << true;
        QTest::newRow("apps") << "/apps"
                              << "MorePage"
                              << "apps"
                              << "more" << true;
        QTest::newRow("settings") << "/settings?section=notifications"
                                  << "SettingsPage"
                                  << ""
                                  << "more" << true;
        QTest::newRow("search") << "/search?q=plan"
                                << "SearchPage"
                                << ""
                                << "more" << true;
        QTest::newRow("bots") << "/integrations"
                              << "BotsPage"
                              << ""
                              << "" << true;
    }

    void destinationsAreMarkedByLocation()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, header);
        QFETCH(QString, tab);
        QFETCH(bool, tabBarShown);

        rig->router().go(location);
        QTRY_VERIFY(rig->page());
        QCOMPARE(rig->page()->objectName(), page);
        QVERIFY(rig->item(QStringLiteral("appHeader"))->isVisible());
        QCOMPARE(currentHeaderItem(), header);

        rig->resize(600);
        QVERIFY(!rig->item(QStringLiteral("appHeader"))->isVisible());
        QCOMPARE(rig->item(QStringLiteral("mobileTabBar"))->isVisible(), tabBarShown);
        if (tabBarShown)
            QCOMPARE(currentTab(), tab);
    }

    void resizingAcrossThePhoneWidthKeepsTheLocationAndThePage()
    {
        rig->router().go(QStringLiteral("/teams?team=t1"));
        QTRY_VERIFY(rig->page());
        QPointer<QQuickItem> page = rig->page();
        QQuickItem *header = rig->item(QStringLiteral("appHeader"));
        QQuickItem *tabBar = rig->item(QStringLiteral("mobileTabBar"));

        for (const int width : {900, 640, 639, 600, 1008, 1280}) {
            rig->resize(width);
            const bool phone = width < 640;
            QCOMPARE(header->isVisible(), !phone);
            QCOMPARE(tabBar->isVisible(), phone);
            QCOMPARE(rig->router().location(), QStringLiteral("/teams?team=t1"));
            QCOMPARE(rig->page(), page.data());
        }
        QCOMPARE(header->height(), 52.0);
    }

    void pagesOutsideTheShellFillTheWindow()
    {
        rig->router().go(QStringLiteral("/join?m=123"));
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("GuestJoinPage"));
        QVERIFY(!rig->item(QStringLiteral("appHeader"))->isVisible());
        QVERIFY(!rig->item(QStringLiteral("mobileTabBar"))->isVisible());
        QVERIFY(rig->item(QStringLiteral("fullWindowTitleBar"))->isVisible());
        QTRY_COMPARE(rig->page()->height(), rig->window->contentItem()->height());

        // The shortcut belongs to the shell.
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTest::qWait(20);
        QVERIFY(!rig->paletteOpen());

        rig->router().go(QStringLiteral("/nowhere"));
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("NotFoundPage"));
    }

    void theSearchPaletteOpensAndSearches_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("byButton");
        QTest::newRow("desktop, Ctrl+E") << 1280 << false;
        QTest::newRow("phone, Ctrl+E") << 600 << false;
        QTest::newRow("desktop, title bar button") << 1280 << true;
        QTest::newRow("compact header, title bar button") << 900 << true;
    }

    void theSearchPaletteOpensAndSearches()
    {
        QFETCH(int, width);
        QFETCH(bool, byButton);
        rig->resize(width);

        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(20);
        QVERIFY(!rig->paletteOpen());

        if (byButton) {
            QQuickItem *button = rig->item(QStringLiteral("title-bar-search-button"));
            QCOMPARE(rig->item(QStringLiteral("searchLabel"))->isVisible(), width >= 1180);
            rig->click(button);
        } else {
            QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        }
        QTRY_VERIFY(rig->paletteOpen());

        // Escape closes without searching.
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!rig->paletteOpen());
        QCOMPARE(rig->router().location(), QStringLiteral("/chat"));

        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        typeText(QStringLiteral("budget q3"));
        QTest::keyClick(rig->window, Qt::Key_Return);
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/search?q=budget%20q3"));
        QTRY_VERIFY(!rig->paletteOpen());
        QCOMPARE(rig->page()->objectName(), QStringLiteral("SearchPage"));
    }

    void theHeaderAndTheTabBarNavigate()
    {
        rig->click(rig->item(QStringLiteral("headerNav-calendar")));
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/calendar"));
        QCOMPARE(currentHeaderItem(), QStringLiteral("calendar"));

        rig->resize(600);
        rig->click(rig->item(QStringLiteral("mobileTab-teams")));
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/teams"));
        QCOMPARE(currentTab(), QStringLiteral("teams"));
        QVERIFY(findItem(rig->item(QStringLiteral("mobileTab-teams")), QStringLiteral("mobile-tab-indicator"))
                    ->isVisible());
        QVERIFY(!findItem(rig->item(QStringLiteral("mobileTab-chat")), QStringLiteral("mobile-tab-indicator"))
                     ->isVisible());

        // A detail page's back button leads to its destination.
        rig->router().go(QStringLiteral("/calendar/m-1"));
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("MeetingDetailsPage"));
        rig->click(rig->item(QStringLiteral("backButton")));
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/calendar"));
    }

    void badgesShowTheActivityCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown"); // "" for no badge
        QTest::newRow("none") << 0 << "";
        QTest::newRow("some") << 7 << "7";
        QTest::newRow("many") << 120 << "99+";
    }

    void badgesShowTheActivityCount()
    {
        QFETCH(int, count);
        QFETCH(QString, shown);
        rig->dependencies->badgeCounts().setActivityUnread(count);
        for (const int width : {1280, 600}) {
            rig->resize(width);
            const QString cell
                = width < 640 ? QStringLiteral("mobileTab-activity") : QStringLiteral("headerNav-activity");
            QQuickItem *badge = findItem(rig->item(cell), QStringLiteral("unreadBadge"));
            QVERIFY(badge);
            QTRY_COMPARE(badge->isVisible(), !shown.isEmpty());
            if (!shown.isEmpty())
                QCOMPARE(findItem(badge, QStringLiteral("counterText"))->property("text").toString(), shown);
            // Only activity counts here.
            const QString other = width < 640 ? QStringLiteral("mobileTab-teams") : QStringLiteral("headerNav-teams");
            QVERIFY(!findItem(rig->item(other), QStringLiteral("unreadBadge"))->isVisible());
        }
    }

    void theAvatarsOpenThePresenceMenuAndTheProfileSheet()
    {
        QSignalSpy presenceMenu(&ShellRequests::instance(), &ShellRequests::presenceMenuRequested);
        QSignalSpy profile(&ShellRequests::instance(), &ShellRequests::profileRequested);

        QQuickItem *headerAvatar = rig->item(QStringLiteral("title-bar-avatar"));
        QCOMPARE(findItem(headerAvatar, QStringLiteral("headerAvatar"))->property("name").toString(),
            QStringLiteral("Ada Lovelace"));
        rig->click(headerAvatar);
        QCOMPARE(presenceMenu.size(), 1);
        QCOMPARE(presenceMenu.constFirst().constFirst().value<QQuickItem *>(), headerAvatar);

        // The menu: the member, six presences with the current one checked, the status entry.
        auto *menu = rig->window->findChild<QObject *>(QStringLiteral("presenceMenuHost"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("shownName").toString(), QStringLiteral("Ada Lovelace"));
        // The popup's own item holds the entries.
        QQuickItem *overlay = menu->property("contentItem").value<QQuickItem *>()->parentItem();
        const int current = rig->root->sessionCubit().state().presence();
        for (int status = 0; status < 6; ++status) {
            QQuickItem *entry = findItem(overlay, QStringLiteral("presenceEntry-%1").arg(status));
            QVERIFY2(entry, qPrintable(QString::number(status)));
            QCOMPARE(entry->property("checked").toBool(), status == current);
        }
        QVERIFY(findItem(overlay, QStringLiteral("setStatusMessageEntry")));
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());

        rig->resize(600);
        rig->click(rig->item(QStringLiteral("mobile-top-bar-avatar")));
        QCOMPARE(profile.size(), 1);
        auto *sheet = rig->item(QStringLiteral("profileSheetHost"))->property("sheet").value<QObject *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());

        for (const char *host : {"incomingCallBannerHost", "policyBannerHost"})
            QVERIFY2(rig->item(QLatin1String(host)), host);
    }

    void theFilesTopBarSearchesInPlace()
    {
        rig->router().go(QStringLiteral("/files"));
        rig->resize(600);
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("FilesPage"));
        rig->click(findItem(rig->page(), QStringLiteral("mobile-top-bar-search")));
        QTRY_VERIFY(findItem(rig->page(), QStringLiteral("mobileTopBarSearchField")));
        typeText(QStringLiteral("plan"));
        QCOMPARE(rig->page()->property("filter").toString(), QStringLiteral("plan"));
        QCOMPARE(rig->router().location(), QStringLiteral("/files"));

        rig->click(findItem(rig->page(), QStringLiteral("mobileTopBarCloseSearch")));
        QTRY_VERIFY(!findItem(rig->page(), QStringLiteral("mobileTopBarSearchField")));
        QCOMPARE(rig->page()->property("filter").toString(), QString());
    }

    void frenchLabels()
    {
        rig->root->themeCubit().setLocaleTag(QStringLiteral("fr"));
        QQuickItem *chat = rig->item(QStringLiteral("headerNav-chat"));
        QCOMPARE(chat->property("label").toString(), QStringLiteral("Conversation"));
        QCOMPARE(
            rig->item(QStringLiteral("title-bar-avatar"))->property("tooltip").toString(), QStringLiteral("Profil"));
        rig->root->themeCubit().setLocaleTag(QStringLiteral("en"));
        QCOMPARE(chat->property("label").toString(), QStringLiteral("Chat"));
    }

    void screenshots()
    {
        rig->dependencies->badgeCounts().setActivityUnread(3);
        for (const bool dark : {false, true}) {
            rig->root->themeCubit().setDarkMode(dark);
            for (const int width : {600, 900, 1280}) {
                rig->resize(width);
                // Away from every control, so nothing shows its hover look.
                QTest::mouseMove(rig->window, QPoint(width / 2, 500));
                QTest::qWait(200); // the page's fade-in
                const QString name = QStringLiteral("shell-%1-%2").arg(width).arg(dark ? "dark" : "light");
                QVERIFY(!vesk::test::saveScreenshot(rig->window, name).isEmpty());
            }
        }
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        QTest::qWait(200);
        QVERIFY(!vesk::test::saveScreenshot(rig->window, QStringLiteral("shell-search-palette-dark")).isEmpty());
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!rig->paletteOpen());
    }
};

VESK_TEST_MAIN(TestShell)
#include "tst_shell.moc"
