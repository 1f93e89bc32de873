// How much the window of a returning member (a stored session, straight to the chat) builds: the
// QML objects it holds at the chat page's first frame, while the conversations are on their way,
// then once they are listed, and with a conversation opened by a link. Menus, dialogs and sheets
// are made when they open, so none is in a closed popup; the totals stay under bounds a little
// above what the page builds today, so whatever starts building closed things eagerly (a menu
// with its entries, a dialog, a panel, a tab) shows here, without timing anything. The census of
// each state is printed, by type and by declaring file, to find where a change comes from.
#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "await.h"
#include "chat_endpoints.h"
#include "container_rig.h"
#include "core/desktop/deep_link.h"
#include "qml_object_census.h"
#include "test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::findItem;
using vesk::test::QmlObjectCensus;

enum class Moment { firstFrame, conversationsListed, conversationOpen };

Q_DECLARE_METATYPE(Moment)

namespace {

// Whether this process has mapped the plugin of Qt Quick Controls' Basic style, which the
// composer's text area and scroll view come from.
bool styleModuleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libqtquickcontrols2basicstyleplugin");
}

} // namespace

class TestFirstPageObjects : public QObject {
    Q_OBJECT

private slots:
    void staysUnderItsBound_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<int>("bound");

        // The bounds are about 5% above the counts of the page as it is (305, 612 and 1,665 QML
        // objects at 1280x800; the same in every run over the sample world): a menu built with its
        // entries (30 to 150 objects) or a few rows of a list beyond its view (about 45 each) cross
        // them, and any dialog, sheet or menu made before it opens fails the closed-popup count.
        // Before dialogs and sheets were made when opened and the rail made only the rows in view,
        // the same moments held 543, 1,247 and 2,825, of which 65, 65 and 157 in closed popups;
        // before the page's menu and dialogs were loaded by address, a pressable held no
        // component nor colour animation of its own (16 objects each, 6 now) and an avatar no
        // component per kind, 494, 964 and 2,511; before a message made only the parts it shows
        // (its bubble held a repeater and a component for each part it might have: 38 objects,
        // 16 now beside the parts shown; a short text held an empty list of further parts), and
        // before a rail row and a group avatar held no component for their header, button and
        // pictures, 320, 665 and 2,036; before the chat page's failure banner, the header's unread
        // badges and a filter pill's glyph were made only when shown (hidden, each still loaded a
        // face at a size the first frame shows nowhere else), 320, 625 and 1,678.
        QTest::newRow("first frame, conversations on their way") << Moment::firstFrame << 320;
        QTest::newRow("conversations listed") << Moment::conversationsListed << 643;
        QTest::newRow("a conversation opened by a link") << Moment::conversationOpen << 1748;
    }

    void staysUnderItsBound()
    {
        QFETCH(Moment, moment);
        QFETCH(int, bound);

        vesk::test::ContainerRig rig;
        ChatEndpoints chat{rig.service, *rig.identity};
        QString problem;
        QVERIFY2(rig.loadSampleWorld(chat, &problem), qPrintable(problem));
        rig.storeRefreshTokenOf(QStringLiteral("u-ada"));
        rig.noteStoredSession();
        // The page's first frame comes before the service has listed the conversations, as it
        // does at a real start: the list is held back until the census is taken.
        if (moment == Moment::firstFrame) {
            rig.service.script(
                "GET", QStringLiteral("/api/v1/channels"), {Reply::json(QJsonArray{}).after(std::chrono::minutes(5))});
        }
        std::unique_ptr<AppDependencies> dependencies = rig.container();
        DeepLinkInbox inbox;
        if (moment == Moment::conversationOpen)
            inbox.deliver(QStringLiteral("/chat/c-general"));

        QCoro::Task<bool> restoration = dependencies->restaurerSession();
        auto root = std::make_unique<RootApplication>(*dependencies, &inbox, false);
        root->start();
        AppScope::instance().install(root.get());
        std::unique_ptr<QQmlApplicationEngine> engine = vesk::test::ContainerRig::mainWindowEngine();
        QQuickWindow *window = vesk::test::ContainerRig::mainWindow(*engine);
        QVERIFY(window);
        window->resize(1280, 800);
        root->ouvrirLeLien();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(vesk::test::await(std::move(restoration)));
        QQuickItem *pageLoader = findItem(window->contentItem(), QStringLiteral("pageLoader"));
        QVERIFY(pageLoader);
        QTRY_VERIFY(pageLoader->property("item").value<QQuickItem *>());
        QQuickItem *content = window->contentItem();

        if (moment == Moment::conversationsListed || moment == Moment::conversationOpen) {
            QQuickItem *list = findItem(content, QStringLiteral("chat-conversation-list"));
            QVERIFY(list);
            QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->property("count").toInt() > 10, 10000);
        }
        if (moment == Moment::conversationOpen) {
            QTRY_VERIFY(findItem(content, QStringLiteral("chat-message-list")));
            QQuickItem *messages = findItem(content, QStringLiteral("chat-message-list"));
            QTRY_VERIFY_WITH_TIMEOUT(messages->property("count").toInt() > 3, 10000);
        }

        // Taken as the next frame has been shown: what the member sees then is all built.
        bool framed = false;
        QmlObjectCensus census;
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [&] {
                census = QmlObjectCensus::of(window);
                framed = true;
            },
            Qt::SingleShotConnection);
        window->update();
        QTRY_VERIFY(framed);
        qInfo("%s", qPrintable(census.summary(30)));
        if (moment == Moment::firstFrame)
            QVERIFY(findItem(content, QStringLiteral("chat-rail-loading"))->isVisible());

        QCOMPARE(census.inClosedPopups, 0);
        // The open conversation is loaded by address: until one opens, nothing compiles its
        // composer, whose controls come from a Qt Quick Controls style, so no style plugin is
        // loaded. (The rows run in this order in one process: the last one opens a conversation.)
        if (moment != Moment::conversationOpen)
            QVERIFY2(!styleModuleLoaded(), "a Qt Quick Controls style was loaded before a conversation opened");
        QVERIFY2(census.qmlObjects <= bound,
            qPrintable(QStringLiteral("%1 QML objects, the bound is %2").arg(census.qmlObjects).arg(bound)));

        if (moment != Moment::firstFrame)
            vesk::test::ContainerRig::settle(*dependencies);
        engine.reset();
        AppScope::instance().install(nullptr);
        root.reset();
        rig.service.clearScripts();
        vesk::test::await(dependencies->signOut());
    }
};

VESK_TEST_MAIN(TestFirstPageObjects)
#include "tst_first_page_objects.moc"
