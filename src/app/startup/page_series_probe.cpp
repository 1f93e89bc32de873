#include "app/startup/page_series_probe.h"

#include "app/router/app_router.h"
#include "app/startup/first_frame_probe.h"
#include "core/platform/process_memory.h"

#include <QQuickWindow>

namespace vesk {

namespace {

// Long enough for a page's late parts (lists filled from the service, images) to arrive before
// its memory is read.
constexpr int kSettleMs = 3000;

} // namespace

void PageSeriesProbe::startIfAsked(QQuickWindow *window, AppRouter *router)
{
    const QString pages = qEnvironmentVariable("VESK_STARTUP_PROBE_PAGES");
    if (!window || !router || !startup_probe::enabled() || pages.isEmpty())
        return;
    new PageSeriesProbe(window, router, pages.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

PageSeriesProbe::PageSeriesProbe(QQuickWindow *window, AppRouter *router, QStringList locations)
    : QObject(window), m_window(window), m_router(router), m_locations(std::move(locations))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        report();
        openNext();
    });
    // The first page's own frame comes first; the series starts once it has settled.
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { m_settle.start(); }, Qt::SingleShotConnection);
    window->update();
}

void PageSeriesProbe::openNext()
{
    if (!m_window || !m_router || m_locations.isEmpty()) {
        startup_probe::say("pages-done");
        deleteLater();
        return;
    }
    m_current = m_locations.takeFirst();
    m_frameMs = -1;
    m_clock.start();
    // The router makes the page as it changes its location; the next frame is the page's first.
    m_router->go(m_current);
    connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [this] {
            m_frameMs = double(m_clock.nsecsElapsed()) / 1e6;
            m_settle.start();
        },
        Qt::SingleShotConnection);
    m_window->update();
}

void PageSeriesProbe::report()
{
    if (m_current.isEmpty())
        return;
    const QByteArray line = QStringLiteral("page %1 %2 %3")
                                .arg(m_current)
                                .arg(m_frameMs, 0, 'f', 1)
                                .arg(residentMegabytes(), 0, 'f', 1)
                                .toUtf8();
    startup_probe::say(line.constData());
}

} // namespace vesk
