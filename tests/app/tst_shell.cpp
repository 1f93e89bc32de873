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
#include "await.h"
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "container_rig.h"
#include "core/api/network_health.h"
#include "core/auth/session.h"
#include "core/desktop/desktop_window_ready.h"
#include "design/theme/fluent_colors.h"
#include "features/common/data/directory_cache.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_teams.h"
#include "screenshot.h"
#include "teams_endpoints.h"
#include "test_main.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::findItem;

namespace {

// A member signed in on the stand-in's sample world (the one scripts/run serves), the root
// application, and the main window.
struct ShellRig : vesk::test::ContainerRig {
    // The member order matters: calls and teams are handed `chat`, so it is declared before them,
    // and the three use `service` and `identity` of the base, which is built before these members.
    ChatEndpoints chat{service, *identity};
    CallEndpoints calls{service, *identity, chat};
    TeamsEndpoints teams{service, *identity, chat};
    std::unique_ptr<AppDependencies> dependencies;
    std::unique_ptr<RootApplication> root;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // A plain pointer into what the engine loaded; the rig does not delete it, and it must not be
    // used once the engine is gone.
    QQuickWindow *window = nullptr;

    // Builds from the inside out: the sample world, the container, an open session, the root
    // application, then the QML. Each step uses the one before, so the order cannot be changed
    // freely.
    ShellRig()
    {
        QString problem;
        const QString sample = qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample");
        // The chat sample is loaded only if the first one succeeded, so `problem` tells of the
        // first failure. It ends the whole run, as no test here could mean anything without the
        // sample.
        if (!loadSampleData(service, sample, &problem) || !loadSampleChat(chat, service, sample, &problem))
            qFatal("sample data: %s", qPrintable(problem));
        // Seeded with the current time, so what the teams show depends on when the test runs.
        seedSampleTeams(teams, chat, QDateTime::currentDateTimeUtc());
        dependencies = container();
        const auto [access, refresh] = identity->signIn(QStringLiteral("u-ada"));
        // The session is open before the root application is built and started, so the window
        // comes up for a signed-in member and not on the way through a sign-in.
        dependencies->session().openWith(access, refresh);
        root = std::make_unique<RootApplication>(*dependencies, nullptr, false);
        root->start();
        // The scope is given a bare pointer: it is set before the QML is loaded, and the
        // destructor has to take it back before the root application goes.
        AppScope::instance().install(root.get());

        engine = mainWindowEngine();
        window = mainWindow(*engine);
        if (!window)
            qFatal("the main window did not load");
        // The phone layout is below the desktop minimum width.
        window->setMinimumSize(QSize(320, 400));
        window->resize(1280, 800);
        window->show();
    }

    // Takes things down in the reverse order of their making: the QML that uses the application
    // first, then the scope's pointer to it, then the application, and last the container it was
    // built on.
    ~ShellRig()
    {
        engine.reset();
        AppScope::instance().install(nullptr);
        root.reset();
        dependencies.reset();
    }

    AppRouter &router() const { return root->router(); }
    // Looks by object name through the visual tree under the window's content. Items made on
    // demand may be absent, and the tests rely on getting null then.
    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }
    // The page shown now, as the shell holds it. It may be null just after a navigation, so the
    // tests wait for it before reading from it.
    QQuickItem *page() const { return item(QStringLiteral("appShell"))->property("page").value<QQuickItem *>(); }

    // The window system applies a new size later, so this waits until the content has the width,
    // then lets pending events run so that what depends on the width is up to date for the caller.
    void resize(int width)
    {
        window->resize(width, 800);
        QTRY_COMPARE(window->contentItem()->width(), qreal(width));
        QCoreApplication::processEvents();
    }

    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        // A real mouse event at the item's centre, not a call on the item: whatever lies on top at
        // that point gets it, so an item that is covered does not react.
        QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
    }

    // Searches the tree of QObject children instead of the visual tree, which is what finds
    // animations and popup hosts that are not visual items themselves.
    QObject *object(const QString &name) const { return window->findChild<QObject *>(name); }
    bool fading(const QString &name) const { return object(name)->property("running").toBool(); }
    // Renders the window anew on each call. While a fade is running two calls can give different
    // colours, so the tests that compare pixels first wait for the fades to end.
    QColor pixel(QPoint at) const { return window->grabWindow().pixelColor(at); }

    bool paletteOpen() const
    {
        // Open means that the host has made its item: the palette does not exist while it is
        // closed, so there is no hidden one to check for visibility.
        return item(QStringLiteral("searchPaletteHost"))->property("item").value<QObject *>() != nullptr;
    }
};

// One window shared by the tests of this program, as building it is slow. It is a pointer because
// it can be made only once the application object exists; init() brings it back to a known state
// before each test.
ShellRig *rig = nullptr;

// QTest types into widgets only.
void typeText(const QString &text)
{
    // The keys go to whatever has the focus in the window, so the field must have it already.
    // toLatin1() limits the text to Latin-1 characters.
    for (const QChar c : text)
        QTest::keyClick(rig->window, c.toLatin1());
}

// The short name of the marked destination, or "" when none is, which is the right answer for
// pages such as the settings. A destination missing from the header is skipped.
QString currentHeaderItem()
{
    for (const char *name : {"activity", "chat", "teams", "calendar", "calls", "files", "more", "apps"}) {
        QQuickItem *item = rig->item(QStringLiteral("headerNav-") + QLatin1String(name));
        if (item && item->property("current").toBool())
            return QLatin1String(name);
    }
    return {};
}

// Like currentHeaderItem(), but for the five tabs of the phone. It goes through the whole list
// without stopping, so with several tabs selected the last one would be reported.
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
        // Key events and shortcuts need the window to be active, not merely visible, so the tests
        // wait for that here once.
        QVERIFY(QTest::qWaitForWindowActive(rig->window));
        // The identity comes from the directory of sample people.
        QTRY_COMPARE(rig->root->sessionCubit().state().name(), QStringLiteral("Ada Lovelace"));
    }

    void cleanupTestCase()
    {
        // Deleted here, while the application object still exists, and not at the program's exit.
        delete rig;
        rig = nullptr;
    }

    // Runs before each test and each data row: no badge, light colours, the chat page and the
    // desktop width. The locale is not part of it, so a test that changes the language has to
    // think of the ones after it.
    void init()
    {
        rig->dependencies->badgeCounts().setActivityUnread(0);
        rig->root->themeCubit().setDarkMode(false);
        rig->router().go(QStringLiteral("/chat"));
        rig->resize(1280);
    }

    void everyPageOfTheRouterTableLoads()
    {
        // The main window's own engine, so the pages are loaded with the same import paths and
        // types as in the program.
        QQmlEngine &engine = *rig->engine;
        for (const QString &page : PageDirectory::pages()) {
            QQmlComponent component(&engine, PageDirectory::url(page));
            QVERIFY2(component.isReady(), qPrintable(page + QLatin1Char(' ') + component.errorString()));
            // The page is made with no parent and shown nowhere; the pointer destroys it before
            // the next one is loaded.
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(page));
        }
        // The palette is only compiled here; the tests further down open it for real.
        QQmlComponent palette(&engine, PageDirectory::searchPaletteUrl());
        QVERIFY2(palette.isReady(), qPrintable(palette.errorString()));
    }

    // An empty header or tab means that no destination is marked. Where tabBarShown is false the
    // tab column is not compared, as there is no bar to read it from.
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
        // The path with an id is a detail page: the header still marks its destination, but on a
        // phone the tab bar gives way to the page.
        QTest::newRow("a conversation") << "/chat/c-1"
                                        << "ChatPage"
                                        << "chat"
                                        << "chat" << false;
        // The team is in the query and not in the path, so this is still the destination's first
        // page and keeps the tab bar, unlike the channel below.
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
        // Calls, files and apps have their own place in the header but none among the five phone
        // tabs, so there they are marked under "more".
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
        // Belongs to no destination in either layout: the tab bar is shown with nothing selected.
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

        // The same location in the phone layout: no new navigation, so this also shows that the
        // marks are right after a change of shell.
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
        // A guarded pointer becomes null when the page is destroyed, so the comparison in the loop
        // fails if the shell makes the page again instead of keeping it.
        QPointer<QQuickItem> page = rig->page();
        QQuickItem *header = rig->item(QStringLiteral("appHeader"));
        QQuickItem *tabBar = rig->item(QStringLiteral("mobileTabBar"));

        // 640 and 639 are the two sides of the limit: at 640 the header is still shown, at 639 the
        // tab bar is. The later widths cross back, so both directions are covered.
        for (const int width : {900, 640, 639, 600, 1008, 1280}) {
            rig->resize(width);
            const bool phone = width < 640;
            QCOMPARE(header->isVisible(), !phone);
            QCOMPARE(tabBar->isVisible(), phone);
            // The shell that is not shown is not made either.
            QCOMPARE(header->property("item").value<QObject *>() != nullptr, !phone);
            // Header and tab bar are hosts that stay; what they show is in their `item`, which is
            // null in the other layout. That is why the two pointers can be kept through the loop.
            QCOMPARE(tabBar->property("item").value<QObject *>() != nullptr, phone);
            QCOMPARE(rig->router().location(), QStringLiteral("/teams?team=t1"));
            QCOMPARE(rig->page(), page.data());
        }
        // Read at 1280, the last width of the loop, where the header has its contents again.
        QCOMPARE(header->height(), 52.0);
    }

    // Below 640 pixels there is no header: a strip at the top still moves the window and holds
    // its buttons, and only there.
    void thePhoneLayoutKeepsTheWindowMovableAndClosable()
    {
        QQuickItem *bar = rig->item(QStringLiteral("phoneWindowBar"));
        QVERIFY(bar);
        for (const int width : {1280, 600}) {
            rig->resize(width);
            const bool phone = width < 640;
            QCOMPARE(bar->isVisible(), phone);
            // On the desktop it is enough that the strip is hidden; its controls are looked up
            // only in the layout that shows them.
            if (!phone)
                continue;
            QQuickItem *controls = rig->item(QStringLiteral("phoneWindowControls"));
            QVERIFY(controls && controls->isVisible());
            QQuickItem *close = findItem(controls, QStringLiteral("closeButton"));
            QVERIFY(close && close->isVisible());
            // The right edge of the close button lies on the right edge of the window, at 600
            // here, with no gap beside it.
            QCOMPARE(close->mapToScene({close->width(), 0}).x(), qreal(rig->window->width()));
            QVERIFY(findItem(bar, QStringLiteral("dragHandle")));
            // The strip begins at the very top of the window, where a title bar would be.
            QCOMPARE(bar->mapToScene({}).y(), 0.0);
        }
        rig->resize(1280);
    }

    void pagesOutsideTheShellFillTheWindow()
    {
        // The guest's page for joining is shown without the shell, so neither header nor tab bar
        // may remain, whatever the width.
        rig->router().go(QStringLiteral("/join?m=123"));
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("GuestJoinPage"));
        QVERIFY(!rig->item(QStringLiteral("appHeader"))->isVisible());
        QVERIFY(!rig->item(QStringLiteral("mobileTabBar"))->isVisible());
        QVERIFY(rig->item(QStringLiteral("fullWindowTitleBar"))->isVisible());
        // The page has the full height although the title bar is visible: the bar lies over the
        // page and takes no space from it.
        QTRY_COMPARE(rig->page()->height(), rig->window->contentItem()->height());

        // The shortcut belongs to the shell.
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::processEvents(); // shortcuts act as the key is delivered
        QVERIFY(!rig->paletteOpen());

        // A path that the router table does not hold leads to a page of its own and does not leave
        // the old one standing.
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
        // 900 is a desktop width, but too narrow for the label beside the search button; the
        // button itself must still be there and work.
        QTest::newRow("compact header, title bar button") << 900 << true;
    }

    void theSearchPaletteOpensAndSearches()
    {
        QFETCH(int, width);
        QFETCH(bool, byButton);
        rig->resize(width);

        // Tries the wrong combination first: with Shift added the shortcut must not match, so the
        // palette stays closed.
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents(); // shortcuts act as the key is delivered
        QVERIFY(!rig->paletteOpen());

        if (byButton) {
            QQuickItem *button = rig->item(QStringLiteral("title-bar-search-button"));
            // The label needs 1180 pixels: it is shown at 1280 and hidden at 900, the two widths
            // of the button rows.
            QCOMPARE(rig->item(QStringLiteral("searchLabel"))->isVisible(), width >= 1180);
            rig->click(button);
        } else {
            QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        }
        QTRY_VERIFY(rig->paletteOpen());

        // Escape closes without searching.
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!rig->paletteOpen());
        // Still the location that init() set: closing the palette navigates nowhere.
        QCOMPARE(rig->router().location(), QStringLiteral("/chat"));

        // Opened by the shortcut in each row, also where the button was used before, so this half
        // is the same for both ways in.
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        typeText(QStringLiteral("budget q3"));
        QTest::keyClick(rig->window, Qt::Key_Return);
        // The typed text becomes the query of the search page, with its space encoded as %20.
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/search?q=budget%20q3"));
        QTRY_VERIFY(!rig->paletteOpen());
        QCOMPARE(rig->page()->objectName(), QStringLiteral("SearchPage"));
    }

    // The palette gives the keyboard back to what had it when it opened, whether it was closed
    // or a search was picked; a member at the keyboard goes on from there.
    void theSearchPaletteGivesTheKeyboardBack()
    {
        QQuickItem *held = rig->item(QStringLiteral("title-bar-search-button"));
        QVERIFY(held);
        // Focus is given as if the member had tabbed there, and waited for, because the checks
        // below compare with this very item.
        held->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(rig->window->activeFocusItem(), held);

        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        // Opening moves the focus into the palette's field, so there is something to give back.
        QTRY_COMPARE(rig->window->activeFocusItem()->objectName(), QStringLiteral("searchInput"));
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!rig->paletteOpen());
        // The same item, not just some item of the header, and without waiting: the focus is back
        // by the time the palette is gone.
        QCOMPARE(rig->window->activeFocusItem(), held);

        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        typeText(QStringLiteral("plan"));
        QTest::keyClick(rig->window, Qt::Key_Return);
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/search?q=plan"));
        QTRY_VERIFY(!rig->paletteOpen());
        // Here the page changed as well; the focus still returns to the button in the header,
        // which outlives the change of page.
        QCOMPARE(rig->window->activeFocusItem(), held);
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
        // Both tabs have an indicator item; only its visibility tells the selected one from the
        // others, so the two are checked together.
        QVERIFY(findItem(rig->item(QStringLiteral("mobileTab-teams")), QStringLiteral("mobile-tab-indicator"))
                    ->isVisible());
        QVERIFY(!findItem(rig->item(QStringLiteral("mobileTab-chat")), QStringLiteral("mobile-tab-indicator"))
                     ->isVisible());

        // A detail page's back button leads to its destination.
        rig->router().go(QStringLiteral("/calendar/m-1"));
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("MeetingDetailsPage"));
        // The location before this page was /teams, so a button that simply went back would lead
        // there; the check below wants /calendar, the destination the page belongs to.
        rig->click(rig->item(QStringLiteral("backButton")));
        QTRY_COMPARE(rig->router().location(), QStringLiteral("/calendar"));
    }

    void badgesShowTheActivityCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("shown"); // "" for no badge
        QTest::newRow("none") << 0 << "";
        QTest::newRow("some") << 7 << "7";
        // The number is cut off at 99: 120 is shown as "99+".
        QTest::newRow("many") << 120 << "99+";
    }

    // The same count is read from both layouts, as the header and the tab bar each draw their own
    // badge.
    void badgesShowTheActivityCount()
    {
        QFETCH(int, count);
        QFETCH(QString, shown);
        rig->dependencies->badgeCounts().setActivityUnread(count);
        for (const int width : {1280, 600}) {
            rig->resize(width);
            const QString cell
                = width < 640 ? QStringLiteral("mobileTab-activity") : QStringLiteral("headerNav-activity");
            // A badge is made only while there is a count to show.
            const auto shownCount = [&](const QString &in) {
                // A cell without a badge and one with a hidden badge both read as "", so the row
                // with the count 0 needs no case of its own.
                QQuickItem *badge = findItem(rig->item(in), QStringLiteral("unreadBadge"));
                return badge && badge->isVisible()
                    ? findItem(badge, QStringLiteral("counterText"))->property("text").toString()
                    : QString();
            };
            QTRY_COMPARE(shownCount(cell), shown);
            // Only activity counts here.
            const QString other = width < 640 ? QStringLiteral("mobileTab-teams") : QStringLiteral("headerNav-teams");
            // Checked after the activity badge has been waited for, so a badge drawn on the wrong
            // destination would have had time to appear.
            QCOMPARE(shownCount(other), QString());
        }
    }

    void theAvatarsOpenThePresenceMenuAndTheProfileSheet()
    {
        // The avatars only ask for the menu or the sheet through these signals; the spies see the
        // request and the checks after them see what the shell made of it.
        QSignalSpy presenceMenu(&ShellRequests::instance(), &ShellRequests::presenceMenuRequested);
        QSignalSpy profile(&ShellRequests::instance(), &ShellRequests::profileRequested);

        QQuickItem *headerAvatar = rig->item(QStringLiteral("title-bar-avatar"));
        QCOMPARE(findItem(headerAvatar, QStringLiteral("headerAvatar"))->property("name").toString(),
            QStringLiteral("Ada Lovelace"));
        rig->click(headerAvatar);
        QCOMPARE(presenceMenu.size(), 1);
        // The request carries the avatar that was clicked, the very item and not a copy or a name.
        QCOMPARE(presenceMenu.constFirst().constFirst().value<QQuickItem *>(), headerAvatar);

        // The menu: the member, six presences with the current one checked, the status entry.
        auto *menu = rig->window->findChild<QObject *>(QStringLiteral("presenceMenuHost"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("shownName").toString(), QStringLiteral("Ada Lovelace"));
        // The popup's own item holds the entries.
        QQuickItem *overlay = menu->property("contentItem").value<QQuickItem *>()->parentItem();
        // The presence as a number from 0 to 5, the same number that ends the names of the menu's
        // entries, so the loop can compare the two directly.
        const int current = rig->root->sessionCubit().state().presence();
        for (int status = 0; status < 6; ++status) {
            QQuickItem *entry = findItem(overlay, QStringLiteral("presenceEntry-%1").arg(status));
            QVERIFY2(entry, qPrintable(QString::number(status)));
            QCOMPARE(entry->property("checked").toBool(), status == current);
        }
        QVERIFY(findItem(overlay, QStringLiteral("setStatusMessageEntry")));
        QTest::keyClick(rig->window, Qt::Key_Escape);
        // Waits until the menu is gone: a popup still closing could take the next click.
        QTRY_VERIFY(!menu->property("visible").toBool());

        rig->resize(600);
        // On a phone the avatar asks for the profile sheet and not for the presence menu.
        rig->click(rig->item(QStringLiteral("mobile-top-bar-avatar")));
        QCOMPARE(profile.size(), 1);
        auto *sheet = rig->item(QStringLiteral("profileSheetHost"))->property("sheet").value<QObject *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // Unlike the banners they show, the hosts are in the window from the start.
        for (const char *host : {"incomingCallBannerHost", "policyBannerHost"})
            QVERIFY2(rig->item(QLatin1String(host)), host);
    }

    // The banners and the sign-out notice exist only while they have something to say.
    void theBannersAndTheNoticeAreMadeWhenTheyShow()
    {
        // True only for an item that has been made and is visible, so it answers false both before
        // the first use and after the item is destroyed.
        const auto shown = [](const char *name) {
            QQuickItem *found = rig->item(QLatin1String(name));
            return found != nullptr && found->isVisible();
        };
        for (const char *name : {"network-banner", "realtime-banner", "policy-denied-banner", "signOutNotice"})
            QVERIFY2(!rig->item(QLatin1String(name)), name);

        rig->dependencies->networkHealth().signalerPanne();
        QTRY_VERIFY(shown("network-banner"));
        // An outage reported for the network must not bring up the banner for the real-time
        // channel as well.
        QVERIFY(!shown("realtime-banner"));
        rig->dependencies->networkHealth().signalerSucces();
        // Looks for the item itself and not its visibility: a success reported removes the banner
        // altogether.
        QTRY_VERIFY(!rig->item(QStringLiteral("network-banner")));

        rig->dependencies->session().signalerRefusPolitique(QStringLiteral("geo_blocked"));
        QTRY_VERIFY(shown("policy-denied-banner"));
        rig->click(rig->item(QStringLiteral("policy-denied-dismiss")));
        // This banner goes when the member dismisses it, while the network banner went by itself
        // once requests succeeded.
        QTRY_VERIFY(!rig->item(QStringLiteral("policy-denied-banner")));

        rig->root->themeCubit().setLocaleTag(QStringLiteral("fr"));
        // The test sends the signal itself and runs no sign-out. The false leads to the notice
        // that the service could not be told, in French because the locale was changed just
        // before.
        emit AppScope::instance().signedOut(false);
        QTRY_VERIFY(shown("signOutNotice"));
        QCOMPARE(rig->item(QStringLiteral("signOutMessage"))->property("text").toString(),
            QStringLiteral("Déconnexion locale effectuée ; le service n'a pas pu être prévenu."));
        rig->click(rig->item(QStringLiteral("closeSignOutNotice")));
        QTRY_VERIFY(!shown("signOutNotice"));
    }

    void theFilesTopBarSearchesInPlace()
    {
        rig->router().go(QStringLiteral("/files"));
        // The page's own top bar with the search button belongs to the phone layout, so the width
        // is changed before it is looked for.
        rig->resize(600);
        QTRY_COMPARE(rig->page()->objectName(), QStringLiteral("FilesPage"));
        rig->click(findItem(rig->page(), QStringLiteral("mobile-top-bar-search")));
        QTRY_VERIFY(findItem(rig->page(), QStringLiteral("mobileTopBarSearchField")));
        // Typed without clicking into the field: opening the search must have given it the focus.
        typeText(QStringLiteral("plan"));
        QCOMPARE(rig->page()->property("filter").toString(), QStringLiteral("plan"));
        // The text filters the list on the page; it does not lead to the search page as the
        // palette does.
        QCOMPARE(rig->router().location(), QStringLiteral("/files"));

        rig->click(findItem(rig->page(), QStringLiteral("mobileTopBarCloseSearch")));
        QTRY_VERIFY(!findItem(rig->page(), QStringLiteral("mobileTopBarSearchField")));
        // Closing the search also drops the filter, so the list is not left shortened with no
        // field to show why.
        QCOMPARE(rig->page()->property("filter").toString(), QString());
    }

    void frenchLabels()
    {
        rig->root->themeCubit().setLocaleTag(QStringLiteral("fr"));
        QQuickItem *chat = rig->item(QStringLiteral("headerNav-chat"));
        // The same item is read before and after each change of language, so the label has to
        // follow the locale without the header being made again.
        QCOMPARE(chat->property("label").toString(), QStringLiteral("Conversation"));
        QCOMPARE(
            rig->item(QStringLiteral("title-bar-avatar"))->property("tooltip").toString(), QStringLiteral("Profil"));
        // init() leaves the locale alone, and windowControlsFollowTheKit further down compares an
        // English tooltip, so the language is put back here.
        rig->root->themeCubit().setLocaleTag(QStringLiteral("en"));
        QCOMPARE(chat->property("label").toString(), QStringLiteral("Chat"));
    }

    // The free part of the bar and the strip of destinations (outside their buttons) both
    // maximise and restore the window; the destinations themselves keep their clicks.
    void doubleClickingTheHeaderMaximises_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("beside the destinations") << "beside";
        QTest::newRow("above a destination's button") << "above";
    }

    void doubleClickingTheHeaderMaximises()
    {
        QFETCH(QString, where);
        DesktopWindowReady::instance().markReady();
        QQuickItem *strip = rig->item(QStringLiteral("headerNav"));
        QQuickItem *files = rig->item(QStringLiteral("headerNav-files"));
        // "Beside" is 40 pixels to the right of the strip at half the header's height of 52.
        // "Above" is over the middle of the Files destination but only 3 pixels from its top,
        // outside the button drawn in it.
        const QPoint point = where == QLatin1String("beside")
            ? strip->mapToScene(QPointF(strip->width() + 40, 26)).toPoint()
            : files->mapToScene(QPointF(files->width() / 2, 3)).toPoint();
        // Makes sure of the test's own aim: both points must lie left of the search button, or the
        // double click would open the palette.
        QVERIFY(point.x() < rig->item(QStringLiteral("title-bar-search-button"))->mapToScene({}).x());

        QTest::mouseDClick(rig->window, Qt::LeftButton, {}, point);
        QTRY_COMPARE(rig->window->visibility(), QWindow::Maximized);
        QTest::mouseDClick(rig->window, Qt::LeftButton, {}, point);
        QTRY_COMPARE(rig->window->visibility(), QWindow::Windowed);
        // The double click over Files did not open it: the location is still the one from init().
        QCOMPARE(rig->router().location(), QStringLiteral("/chat"));
    }

    // The window controls are the kit's pressables: its hover fill, its tooltip, its palette.
    void windowControlsFollowTheKit()
    {
        QQuickItem *minimize = rig->item(QStringLiteral("minimizeButton"));
        QVERIFY(minimize->inherits("QQuickControl"));
        QTest::mouseMove(rig->window, minimize->mapToScene(QPointF(24, 24)).toPoint());
        QTRY_VERIFY(minimize->property("hovered").toBool());
        // init() has set the light theme, so the fill under the pointer must be the light
        // palette's hover colour.
        QCOMPARE(minimize->property("fill").value<QColor>(), FluentColors::light().headerBackgroundHover());
        QObject *tooltip = findItem(minimize, QStringLiteral("tooltipLoader"))->property("object").value<QObject *>();
        QVERIFY(tooltip);
        QCOMPARE(tooltip->property("text").toString(), QStringLiteral("Minimize"));
        QTRY_VERIFY(tooltip->property("opened").toBool());
        // Changed while the pointer stays on the button: the hover fill must come from the new
        // palette without the pointer leaving and entering again.
        rig->root->themeCubit().setDarkMode(true);
        QCOMPARE(minimize->property("fill").value<QColor>(), FluentColors::dark().headerBackgroundHover());
        // Moves the pointer into the page, so that the button is not left hovered for the tests
        // that follow.
        QTest::mouseMove(rig->window, QPoint(640, 500));
        QTRY_VERIFY(!minimize->property("hovered").toBool());
    }

    // The phone bar's current tab has no hover fill: hovered, it reads as it does at rest.
    void thePhoneBarsCurrentTabKeepsItsLookUnderThePointer()
    {
        rig->resize(600);
        for (const bool dark : {false, true}) {
            rig->root->themeCubit().setDarkMode(dark);
            // During the transition the old look still lies over the window, and a pixel read then
            // would be a mixture of both themes.
            QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
            QQuickItem *tab = rig->item(QStringLiteral("mobileTab-chat"));
            QVERIFY(tab && tab->property("selected").toBool());
            const QPoint centre = tab->mapToScene(tab->boundingRect().center()).toPoint();
            // Four pixels in from the lower left corner of the tab, clear of its icon and label,
            // so that only the background is compared.
            const QPoint blank = tab->mapToScene(QPointF(4, tab->height() - 4)).toPoint();
            QTest::mouseMove(rig->window, QPoint(300, 300));
            QTRY_VERIFY(!tab->property("hovered").toBool());
            // The pointer has been moved off the tab first, so this is really the look at rest.
            const QColor rest = rig->pixel(blank);
            QTest::mouseMove(rig->window, centre);
            QTRY_VERIFY(tab->property("hovered").toBool());
            // The fill must be fully transparent. The pixel below is compared as well, since
            // something other than the fill could still change what is seen.
            QCOMPARE(tab->property("fill").value<QColor>().alpha(), 0);
            QCOMPARE(rig->pixel(blank), rest);
            QVERIFY(!vesk::test::saveScreenshot(
                rig->window, QStringLiteral("shell-600-%1-tab-hovered").arg(dark ? "dark" : "light"))
                         .isEmpty());
        }
        QTest::mouseMove(rig->window, QPoint(300, 300));
    }

    // On a phone, a dialog dims the whole window, the tab bar included.
    void aDialogDimsThePhoneTabBarToo()
    {
        rig->resize(600);
        for (const bool dark : {false, true}) {
            rig->root->themeCubit().setDarkMode(dark);
            QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
            QTest::mouseMove(rig->window, QPoint(300, 300));
            QQuickItem *bar = rig->item(QStringLiteral("mobileTabBar"));
            QVERIFY(bar && bar->isVisible());
            const QPoint inBar = bar->mapToScene(QPointF(4, bar->height() - 4)).toPoint();
            // Taken before the sheet opens, as the colour to compare with in this theme.
            const QColor undimmed = rig->pixel(inBar);
            rig->click(rig->item(QStringLiteral("mobile-top-bar-avatar")));
            QQuickItem *row = nullptr;
            // The row may not exist until the sheet has been made, so each try looks it up again;
            // the assignment inside the condition keeps the last result for the click below.
            QTRY_VERIFY((row = rig->item(QStringLiteral("setStatusMessageRow"))) && row->isVisible());
            QObject *profile = rig->object(QStringLiteral("profileSheetHost"));
            QVERIFY(profile);
            auto *sheet = profile->property("sheet").value<QObject *>();
            // Waits for the sheet to finish fading in before the row in it is clicked.
            QTRY_COMPARE(sheet->property("opacity").toReal(), 1.0);
            rig->click(row);
            auto *dialog = profile->property("statusMessageDialog").value<QObject *>();
            QTRY_VERIFY(dialog->property("opened").toBool());
            // A dialog at full opacity has finished opening; a colour read earlier could be only
            // partly dimmed.
            QTRY_COMPARE(dialog->property("opacity").toReal(), 1.0);
            const QColor dimmed = rig->pixel(inBar);
            QVERIFY2(dimmed != undimmed, qPrintable(dimmed.name()));
            QVERIFY(!vesk::test::saveScreenshot(
                rig->window, QStringLiteral("shell-600-%1-dialog").arg(dark ? "dark" : "light"))
                         .isEmpty());
            QTest::keyClick(rig->window, Qt::Key_Escape);
            QTRY_VERIFY(!dialog->property("visible").toBool());
            // The dimming fades away after the dialog has closed, so this waits for exactly the
            // colour from before. It also leaves the bar undimmed for the turn with the other
            // theme.
            QTRY_COMPARE(rig->pixel(inBar), undimmed);
        }
    }

    // The dialog's field takes the keys at once, and its underline shows it has the focus.
    void theStatusMessageDialogTakesTypingWithoutAClick()
    {
        rig->click(rig->item(QStringLiteral("title-bar-avatar")));
        auto *menu = rig->object(QStringLiteral("presenceMenuHost"));
        QTRY_VERIFY(menu->property("opened").toBool());
        // The content item's parent is the item of the popup itself, from which its entries can be
        // found.
        QQuickItem *overlay = menu->property("contentItem").value<QQuickItem *>()->parentItem();
        rig->click(findItem(overlay, QStringLiteral("setStatusMessageEntry")));
        // The focus item can be null for a moment while the menu closes and the dialog opens, so
        // that is tested before its name is read.
        QTRY_VERIFY(
            rig->window->activeFocusItem() && rig->window->activeFocusItem()->objectName() == QLatin1String("editor"));
        QQuickItem *input = rig->item(QStringLiteral("statusMessageInput"));
        QVERIFY(input);
        QVERIFY(input->property("editing").toBool());
        QQuickItem *line = findItem(input, QStringLiteral("focusLine"));
        // The underline grows to its full 2 pixels, so its height is waited for before the colour
        // is compared.
        QTRY_COMPARE(line->height(), 2.0);
        QCOMPARE(line->property("color").value<QColor>(), FluentColors::light().brandStroke1());

        typeText(QStringLiteral("Back at two"));
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("Back at two"));
        // Closing may destroy the field or only hide it. The guarded pointer allows for both: it
        // reads as null in the first case and can still be asked in the second.
        const QPointer<QQuickItem> shown(input);
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!shown || !shown->isVisible());
    }

    // The presence glyphs sit inside the menu, level with their labels; screenshots in both themes.
    void thePresenceMenuKeepsItsGlyphsInside_data()
    {
        // Both widths are above the phone limit, since the menu is opened from the avatar in the
        // header.
        QTest::addColumn<int>("width");
        QTest::newRow("900") << 900;
        QTest::newRow("1280") << 1280;
    }

    void thePresenceMenuKeepsItsGlyphsInside()
    {
        QFETCH(int, width);
        rig->resize(width);
        for (const bool dark : {false, true}) {
            rig->root->themeCubit().setDarkMode(dark);
            QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
            rig->click(rig->item(QStringLiteral("title-bar-avatar")));
            auto *menu = rig->object(QStringLiteral("presenceMenuHost"));
            QTRY_VERIFY(menu->property("opened").toBool());
            QQuickItem *overlay = menu->property("contentItem").value<QQuickItem *>()->parentItem();
            // Menu, glyph and label sit at different depths of the tree, so their boxes are
            // brought into scene coordinates before they are compared.
            const QRectF box = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
            for (int status = 0; status < 6; ++status) {
                QQuickItem *entry = findItem(overlay, QStringLiteral("presenceEntry-%1").arg(status));
                QQuickItem *glyph = findItem(entry, QStringLiteral("presenceGlyph"));
                QQuickItem *label = findItem(entry, QStringLiteral("menuItemLabel"));
                const QRectF glyphBox = glyph->mapRectToScene(QRectF(0, 0, glyph->width(), glyph->height()));
                const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
                // The menu's box is drawn in by 4 pixels on each side, so a glyph that merely
                // touches the border fails too.
                QVERIFY2(box.adjusted(4, 4, -4, -4).contains(glyphBox), qPrintable(QString::number(status)));
                // One pixel of difference between the centres is allowed, since icon and text
                // heights may round differently.
                QVERIFY(qAbs(glyphBox.center().y() - labelBox.center().y()) <= 1);
                // The glyph comes after the label; starting before the label's right edge would
                // mean that they overlap.
                QVERIFY(glyphBox.left() >= labelBox.right());
            }
            // The positions above can be read during the fade-in, but the picture needs the menu
            // at full opacity.
            QTRY_COMPARE(overlay->opacity(), 1.0);
            QTest::mouseMove(rig->window, QPoint(400, 600));
            QVERIFY(!vesk::test::saveScreenshot(
                rig->window, QStringLiteral("presence-menu-%1-%2").arg(width).arg(dark ? "dark" : "light"))
                         .isEmpty());
            QTest::keyClick(rig->window, Qt::Key_Escape);
            // The menu must be gone before the next theme, or the click on the avatar would not
            // open it anew.
            QTRY_VERIFY(!menu->property("visible").toBool());
        }
    }

    // An avatar made before its person was known shows the photo once the directory learns it.
    void photosLearnedLaterShow()
    {
        // A plain red picture made in memory, so the test needs no image file.
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(QColor(200, 30, 30));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // The reply keeps its own copy of the picture, because the route stays on the shared
        // service after this test's variables are gone.
        rig->service.route("GET", QStringLiteral("/avatars/:name"),
            [png](const Request &) { return Reply::text(png, 200, "image/png"); });
        QQmlComponent component(rig->engine.get());
        component.setData("import QtQuick\nimport Vesk.Design\n"
                          "FluentAvatar { name: \"Late Comer\"; userId: \"u-late\"; size: 32 }",
            QUrl(QStringLiteral("qrc:/late.qml")));
        std::unique_ptr<QObject> avatar(component.create());
        QVERIFY2(avatar, qPrintable(component.errorString()));
        // The directory knows nothing of this id yet, so the avatar has to begin without a photo;
        // otherwise the later check would prove nothing.
        QVERIFY(!avatar->property("photoShown").toBool());

        rig->service.script("POST", QStringLiteral("/api/v1/users/resolve"),
            {Reply::json(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("u-late")},
                {QStringLiteral("firstName"), QStringLiteral("Late")},
                {QStringLiteral("lastName"), QStringLiteral("Comer")},
                {QStringLiteral("avatarUrl"),
                    rig->service.origin().toString() + QStringLiteral("/avatars/late.png")}}})});
        // Only the directory is told to look the person up; the avatar is not touched, so it has
        // to notice the news by itself.
        test::await(rig->dependencies->directoryCache().ensure({QStringLiteral("u-late")}));
        QTRY_VERIFY(avatar->property("photoShown").toBool());
    }

    // A theme change fades the old look out over 200 ms; a new page fades the old one out.
    void themeAndPageChangesFade()
    {
        rig->router().go(QStringLiteral("/teams"));
        // init() and the navigation above may have started fades of their own; both must be over,
        // or the checks below would measure the wrong one.
        QTRY_VERIFY(!rig->fading(QStringLiteral("pageFadeOut")));
        QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
        QCOMPARE(rig->object(QStringLiteral("themeTransition"))->property("duration").toInt(), 200);
        // A point in the page and not in the header, read before and after the change of theme.
        const QPoint inPage = rig->item(QStringLiteral("pageArea"))->mapToScene(QPointF(600, 500)).toPoint();
        const QColor light = rig->pixel(inPage);

        QElapsedTimer fade;
        fade.start();
        rig->root->themeCubit().setDarkMode(true);
        QVERIFY(rig->fading(QStringLiteral("themeTransition")));
        QCOMPARE(rig->pixel(inPage), light); // the old look is on top at first
        QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
        // 20 ms less than the set duration, to leave room for the coarse steps of timers and
        // animations; an immediate switch would still fail.
        QVERIFY(fade.elapsed() >= 180);
        QVERIFY(rig->pixel(inPage) != light);

        rig->router().go(QStringLiteral("/calendar"));
        // Read straight after the navigation, with no events run in between: the fade starts
        // within go() itself.
        QVERIFY(rig->fading(QStringLiteral("pageFadeOut")));
        QCOMPARE(rig->page()->objectName(), QStringLiteral("CalendarPage")); // the new page is there at once
        QCOMPARE(rig->object(QStringLiteral("pageFadeOut"))->property("duration").toInt(), 100);
        QTRY_VERIFY(!rig->fading(QStringLiteral("pageFadeOut")));
    }

    // Three widths in two themes make six pictures, with names such as shell-600-dark, and a
    // seventh shows the open palette. Only the saving is checked here, not what the pictures show.
    void screenshots()
    {
        rig->dependencies->badgeCounts().setActivityUnread(3);
        for (const bool dark : {false, true}) {
            rig->root->themeCubit().setDarkMode(dark);
            for (const int width : {600, 900, 1280}) {
                rig->resize(width);
                // Away from every control, so nothing shows its hover look.
                QTest::mouseMove(rig->window, QPoint(width / 2, 500));
                // Waits for both fades, so that no picture shows a mixture of two pages or two
                // themes.
                QTRY_VERIFY(!rig->fading(QStringLiteral("pageFadeOut")));
                QTRY_VERIFY(!rig->fading(QStringLiteral("themeTransition")));
                const QString name = QStringLiteral("shell-%1-%2").arg(width).arg(dark ? "dark" : "light");
                QVERIFY(!vesk::test::saveScreenshot(rig->window, name).isEmpty());
            }
        }
        // The loops end with the dark theme at 1280 pixels, which is why this last picture is
        // named dark.
        QTest::keyClick(rig->window, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(rig->paletteOpen());
        QVERIFY(!vesk::test::saveScreenshot(rig->window, QStringLiteral("shell-search-palette-dark")).isEmpty());
        QTest::keyClick(rig->window, Qt::Key_Escape);
        QTRY_VERIFY(!rig->paletteOpen());
    }
};

VESK_TEST_MAIN(TestShell)
#include "tst_shell.moc"
