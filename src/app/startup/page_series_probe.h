#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QQuickWindow;

namespace vesk {

class AppRouter;

// For the start-up benchmark's page series (bench/startup-budget). With VESK_STARTUP_PROBE set and
// VESK_STARTUP_PROBE_PAGES a comma-separated list of locations, the client opens each location
// once after its first page, one after another, and prints for each
//   "page <location> <ms> <MB>"
// the time from asking for the location to the first frame that shows it, and the resident
// memory once the page has settled (just before the next location is asked for). Then "pages-done".
class PageSeriesProbe : public QObject {
public:
    // Starts the series once the window has shown its first page, when the environment asks for it.
    static void startIfAsked(QQuickWindow *window, AppRouter *router);

    PageSeriesProbe(QQuickWindow *window, AppRouter *router, QStringList locations);

private:
    void openNext();
    void report();

    QPointer<QQuickWindow> m_window;
    QPointer<AppRouter> m_router;
    QStringList m_locations;
    QString m_current;
    double m_frameMs = -1;
    QElapsedTimer m_clock;
    QTimer m_settle;
};

} // namespace vesk
