// The desktop's screens and windows as the share picker lists them, on an X display of the
// test's own (Xvfb) with a small X client's window on it.
#include "../app/virtual_display.h"
#include "await.h"
#include "features/meeting/data/desktop_screen_sources.h"
#include "media/vesk_webrtc/desktop_sources.h"
#include "media/vesk_webrtc/webrtc_error.h"
#include "prerequisites.h"
#include "test_main.h"

#include <QProcess>
#include <QStandardPaths>

using namespace vesk;
using namespace Qt::StringLiterals;

namespace {

const QString windowTitle = u"vesk shared window"_s;

std::optional<webrtc::DesktopSource> windowNamed(const QList<webrtc::DesktopSource> &sources, const QString &name)
{
    for (const webrtc::DesktopSource &source : sources)
        if (!source.isScreen && source.name == name)
            return source;
    return std::nullopt;
}

// Whether the picture shows something besides black (an unread or empty picture is black).
bool showsSomething(const QImage &picture)
{
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            if (qGray(picture.pixel(x, y)) > 32)
                return true;
    return false;
}

} // namespace

class TestDesktopSources : public QObject {
    Q_OBJECT

    test::VirtualDisplay m_display;
    QProcess m_client;

private slots:
    void initTestCase()
    {
        VESK_REQUIRE_PREREQUISITE(test::VirtualDisplay::available(), "desktop sources: Xvfb is not installed");
        VESK_REQUIRE_PREREQUISITE(!QStandardPaths::findExecutable(u"xmessage"_s).isEmpty(),
            "desktop sources: xmessage (x11-utils) is not installed");
        QString problem;
        QVERIFY2(m_display.start(&problem), qPrintable(problem));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_display.name());
        m_client.setProcessEnvironment(environment);
        m_client.start(u"xmessage"_s, {u"-title"_s, windowTitle, u"-geometry"_s, u"+40+60"_s, u"A window to share"_s});
        QVERIFY(m_client.waitForStarted(10000));
    }

    void cleanupTestCase()
    {
        m_client.kill();
        m_client.waitForFinished(5000);
    }

    // Every screen and the client's top-level window, each with a picture within 640 x 360.
    void listsScreensAndWindows()
    {
        QList<webrtc::DesktopSource> listed;
        QTRY_VERIFY_WITH_TIMEOUT(
            (listed = webrtc::listX11Sources(m_display.name(), {}, QSize(640, 360)), windowNamed(listed, windowTitle)),
            20000);
        QVERIFY(!listed.isEmpty());
        const webrtc::DesktopSource &screen = listed.first();
        QCOMPARE(screen.id, u"screen:0"_s);
        QVERIFY(screen.isScreen);
        // 1280 x 800 within 640 x 360, proportions kept.
        QCOMPARE(screen.thumbnail.size(), QSize(576, 360));
        const webrtc::DesktopSource window = *windowNamed(listed, windowTitle);
        QVERIFY2(window.id.startsWith(u"window:"_s), qPrintable(window.id));
        QVERIFY(!window.thumbnail.isNull());
        QVERIFY(window.thumbnail.width() <= 640 && window.thumbnail.height() <= 360);
        QVERIFY(showsSomething(window.thumbnail));
    }

    // The picker's capturer over the same display lists the window, updates without failing,
    // and answers nothing for a display it cannot reach.
    void capturerOverTheDisplay()
    {
        meeting::DesktopScreenSources sources(m_display.name());
        QVERIFY(sources.listsSources());
        std::optional<QList<meeting::ScreenSource>> listed;
        QTRY_VERIFY_WITH_TIMEOUT((listed = test::await(meeting::loadScreenSources(&sources), 20000),
                                     listed
                                         && std::any_of(listed->cbegin(), listed->cend(),
                                             [](const meeting::ScreenSource &s) { return s.name == windowTitle; })),
            20000);
        QVERIFY(test::await(sources.update(), 20000));

        QVERIFY_THROWS_EXCEPTION(webrtc::WebRtcError, webrtc::listX11Sources(u":999"_s, {}, QSize(640, 360)));
        meeting::DesktopScreenSources unreachable(u":999"_s);
        QCOMPARE(test::await(unreachable.sources(QSize(640, 360)), 20000), std::nullopt);
    }
};

VESK_TEST_MAIN(TestDesktopSources)
#include "tst_desktop_sources.moc"
