// The start-up budget: the client against a bare Qt Quick window, runs alternating so both see the
// same machine. For each run: time to the window being mapped, to its first frame and to the
// first frame with the routed page; resident memory 5 s after the first frame; CPU time in the
// first 10 s; CPU at idle from 15 s to 25 s. Prints medians and the client-to-bare ratios.
//   bench_startup_budget [--runs N] [--stored-session] [--keep-logs DIR] [--pages] [--compare PROGRAM]
//                        [--frames-only]
// --pages (with a stored session) is the page series instead: each run starts the client, which
// opens each top-level page once after its first page (app/startup/page_series_probe.h); printed
// per page are the medians of the time to its first frame and of the resident memory once it
// has settled, with the range of the runs.
// VESK_BENCH_CLIENT runs another client executable than this build's (another build of it, to
// compare two versions on the same machine at the same time). --compare PROGRAM runs a second
// client in every run, the two taking turns to start first, and prints its own table against the
// same bare runs: two builds or settings side by side, where runs a few minutes apart differ by
// more than the change. --frames-only ends each run at its page's frame and prints the three
// times alone: a second a run instead of 25, for many runs of a change to the start's order.
// --keep-logs also keeps the client's and the bare window's memory maps at the resident-memory
// point of each run (DIR/client-N.smaps, DIR/bare-N.smaps), so file-backed pages can be told from
// the heap and each region compared with the bare window's.
// Every run gets a fresh home (HOME and the XDG folders), except with --stored-session, where the
// client's runs share one home and start signed in: the driver signs in once on the service at
// VESK_API_BASE_URL (the stand-in's sample account) and stores the refresh token in the Secret
// Service, as a previous run of the client would have. The display, the bus and the keyring come
// from the environment (bench/startup-budget sets them up).
#include "core/auth/refresh_token_store.h"
#include "core/auth/stored_session_note.h"
#include "core/platform/process_memory.h"
#include "core/platform/secret_service_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRssAfterFirstFrameMs = 5000;
constexpr int kCpuWindowMs = 10000;
constexpr int kIdleFromMs = 15000;
constexpr int kIdleToMs = 25000;

struct Sample {
    double mappedMs = -1;
    double firstFrameMs = -1;
    double pageFrameMs = -1;
    double residentMb = -1;
    double cpuFirstMs = -1;
    double idlePercent = -1;
};

// CPU time of every thread of the process, those that have ended included, in seconds; -1 when it
// is gone. Read through the process's CPU clock, to the nanosecond: /proc's utime and stime come
// in 10 ms ticks, a tenth of what the bare window uses in its first 10 s.
double cpuSeconds(qint64 pid)
{
    clockid_t clock;
    timespec spent{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &spent) != 0)
        return -1;
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

void keepMemoryMap(qint64 pid, const QString &path)
{
    QFile map(QStringLiteral("/proc/%1/smaps").arg(pid));
    QFile copy(path);
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(map.readAll());
}

// Asks a run's client to end, and ends it when it does not.
void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QProcessEnvironment environmentWithHome(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_STARTUP_PROBE"), QStringLiteral("1"));
    if (!home.isEmpty()) {
        QDir(home).mkpath(QStringLiteral("config"));
        QDir(home).mkpath(QStringLiteral("data"));
        QDir(home).mkpath(QStringLiteral("cache"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    }
    return environment;
}

// Where a run ends: after its idle time (every figure), or at the frame it reports last.
enum class RunEnd { AfterIdle, AtPageFrame, AtFirstFrame };

Sample runOnce(const QString &program, const QString &home, const QString &log, const QString &memoryMap = {},
    RunEnd ending = RunEnd::AfterIdle)
{
    QProcess process;
    process.setProcessEnvironment(environmentWithHome(home));
    if (log.isEmpty())
        process.setStandardErrorFile(QProcess::nullDevice());
    else
        process.setStandardErrorFile(log, QIODevice::Append);

    Sample sample;
    QEventLoop loop;
    QElapsedTimer clock;
    QByteArray pending;
    const auto at = [&] { return double(clock.nsecsElapsed()) / 1e6; };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "window-mapped" && sample.mappedMs < 0)
                sample.mappedMs = at();
            if (line == "first-frame" && sample.firstFrameMs < 0) {
                sample.firstFrameMs = at();
                if (ending == RunEnd::AtFirstFrame)
                    loop.quit();
                QTimer::singleShot(kRssAfterFirstFrameMs, &loop, [&] {
                    sample.residentMb = vesk::residentMegabytes(process.processId());
                    if (!memoryMap.isEmpty())
                        keepMemoryMap(process.processId(), memoryMap);
                });
            }
            if (line == "page-frame" && sample.pageFrameMs < 0) {
                sample.pageFrameMs = at();
                if (ending == RunEnd::AtPageFrame)
                    loop.quit();
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);

    double idleFrom = -1;
    QTimer::singleShot(kCpuWindowMs, &loop, [&] {
        const double seconds = cpuSeconds(process.processId());
        sample.cpuFirstMs = seconds < 0 ? -1 : seconds * 1000;
    });
    QTimer::singleShot(kIdleFromMs, &loop, [&] { idleFrom = cpuSeconds(process.processId()); });
    QTimer::singleShot(kIdleToMs, &loop, [&] {
        const double idleTo = cpuSeconds(process.processId());
        if (idleFrom >= 0 && idleTo >= 0)
            sample.idlePercent = 100.0 * (idleTo - idleFrom) / ((kIdleToMs - kIdleFromMs) / 1000.0);
        loop.quit();
    });
    clock.start();
    process.start(program, {});
    loop.exec();
    stop(process);
    // A window that never reports its page shows it with its first frame (the bare window).
    if (sample.pageFrameMs < 0)
        sample.pageFrameMs = sample.firstFrameMs;
    return sample;
}

// Signs the sample account in and stores its refresh token where the client looks for it, with
// the note the client keeps beside it in the preferences of `home`.
bool storeSession(const QString &home)
{
    const QUrl base(qEnvironmentVariable("VESK_API_BASE_URL"));
    if (!base.isValid() || base.isEmpty()) {
        std::fprintf(stderr, "--stored-session needs VESK_API_BASE_URL (the stand-in)\n");
        return false;
    }
    QNetworkAccessManager network;
    QNetworkRequest request(base.resolved(QUrl(QStringLiteral("/api/v1/auth/login"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.post(request,
        QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("ada@quenorvesk.test")},
                          {QStringLiteral("password"), QStringLiteral("sample-password")}})
            .toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    const QString refreshToken
        = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("refresh_token")).toString();
    if (refreshToken.isEmpty()) {
        std::fprintf(stderr, "signing in on %s failed\n", qPrintable(base.toString()));
        return false;
    }
    vesk::SecretServiceStore store;
    // The client's preferences: its configuration folder under the run's XDG_CONFIG_HOME.
    vesk::StoredSessionNote note(home + QStringLiteral("/config/QuenorVesk/preferences.ini"));
    vesk::NotedRefreshTokenStore tokens(std::make_unique<vesk::SecureRefreshTokenStore>(store), note);
    bool written = false;
    [](vesk::RefreshTokenStore &into, QString token, bool &done, QEventLoop &wait) -> QCoro::Task<> {
        co_await into.ecrire(std::move(token));
        done = true;
        wait.quit();
    }(tokens, refreshToken, written, loop);
    if (!written)
        loop.exec();
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double medianOf(const std::vector<Sample> &samples, double Sample::*field)
{
    std::vector<double> values;
    for (const Sample &sample : samples)
        values.push_back(sample.*field);
    return median(values);
}

// The top-level pages of a member, in the order the series opens them; the chat page is the first
// page of a stored session, and the series ends on it again.
const QStringList kSeriesPages{QStringLiteral("/activity"), QStringLiteral("/teams"), QStringLiteral("/calendar"),
    QStringLiteral("/calls"), QStringLiteral("/files"), QStringLiteral("/meeting/mt-northwind/prejoin"),
    QStringLiteral("/search"), QStringLiteral("/more"), QStringLiteral("/apps"), QStringLiteral("/integrations"),
    QStringLiteral("/settings"), QStringLiteral("/chat")};

struct PageSample {
    double frameMs = -1;
    double residentMb = -1;
};

// One client run of the page series: what each page reported, by location; empty when the client
// did not finish the series.
QHash<QString, PageSample> runPages(const QString &program, const QString &home, const QString &log)
{
    QProcess process;
    QProcessEnvironment environment = environmentWithHome(home);
    environment.insert(QStringLiteral("VESK_STARTUP_PROBE_PAGES"), kSeriesPages.join(QLatin1Char(',')));
    process.setProcessEnvironment(environment);
    if (log.isEmpty())
        process.setStandardErrorFile(QProcess::nullDevice());
    else
        process.setStandardErrorFile(log, QIODevice::Append);

    QHash<QString, PageSample> pages;
    bool done = false;
    QEventLoop loop;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (words.value(0) == "page" && words.size() == 4)
                pages.insert(QString::fromUtf8(words.at(1)), {words.at(2).toDouble(), words.at(3).toDouble()});
            if (words.value(0) == "pages-done") {
                done = true;
                loop.quit();
            }
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A bound on a client that stopped on the way: far above the series' settling gaps.
    QTimer::singleShot((int(kSeriesPages.size()) + 3) * 15000, &loop, &QEventLoop::quit);
    process.start(program, {});
    loop.exec();
    stop(process);
    if (!done)
        pages.clear();
    return pages;
}

int pageSeries(const QString &program, const QString &home, const QString &log, int runs)
{
    runPages(program, home, log); // warm-up
    std::vector<QHash<QString, PageSample>> results;
    for (int i = 0; i < runs; ++i) {
        results.push_back(runPages(program, home, log));
        if (results.back().size() != kSeriesPages.size()) {
            std::fprintf(stderr, "run %d did not open every page (%lld of %lld)\n", i + 1,
                qlonglong(results.back().size()), qlonglong(kSeriesPages.size()));
            return 1;
        }
        std::fprintf(stderr, "run %d/%d done\n", i + 1, runs);
    }
    std::printf("page series, second start with a stored session, %d runs (medians, range of the runs)\n", runs);
    std::printf("%-32s %10s %15s %12s %15s\n", "page", "frame ms", "range", "resident MB", "range");
    for (const QString &page : kSeriesPages) {
        std::vector<double> frames, resident;
        for (const auto &run : results) {
            frames.push_back(run.value(page).frameMs);
            resident.push_back(run.value(page).residentMb);
        }
        const auto [frameLow, frameHigh] = std::minmax_element(frames.begin(), frames.end());
        const auto [residentLow, residentHigh] = std::minmax_element(resident.begin(), resident.end());
        char frameRange[48], residentRange[48];
        std::snprintf(frameRange, sizeof frameRange, "%.0f..%.0f", *frameLow, *frameHigh);
        std::snprintf(residentRange, sizeof residentRange, "%.1f..%.1f", *residentLow, *residentHigh);
        std::printf("%-32s %10.1f %15s %12.1f %15s\n", qPrintable(page), median(frames), frameRange, median(resident),
            residentRange);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    bool storedSession = false;
    bool pages = false;
    QString logs;
    QString compared;
    bool framesOnly = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--runs") && !args.isEmpty())
            runs = std::max(1, args.takeFirst().toInt());
        else if (arg == QLatin1String("--stored-session"))
            storedSession = true;
        else if (arg == QLatin1String("--keep-logs") && !args.isEmpty())
            logs = args.takeFirst();
        else if (arg == QLatin1String("--pages"))
            pages = storedSession = true;
        else if (arg == QLatin1String("--compare") && !args.isEmpty())
            compared = args.takeFirst();
        else if (arg == QLatin1String("--frames-only"))
            framesOnly = true;
        else {
            std::fprintf(stderr,
                "usage: bench_startup_budget [--runs N] [--stored-session] [--keep-logs DIR] [--pages] "
                "[--compare PROGRAM] [--frames-only]\n");
            return 2;
        }
    }

    // A log folder that cannot be written to would keep every client from starting.
    if (!logs.isEmpty() && !QDir().mkpath(logs)) {
        std::fprintf(stderr, "cannot make the log folder %s\n", qPrintable(logs));
        return 2;
    }

    QTemporaryDir homes;
    const QString sessionHome = homes.filePath(QStringLiteral("signed-in"));
    if (storedSession && !storeSession(sessionHome))
        return 1;
    const auto clientLog = [&] { return logs.isEmpty() ? QString() : logs + QStringLiteral("/client.log"); };
    int fresh = 0;
    const auto freshHome = [&] { return homes.filePath(QStringLiteral("home-%1").arg(++fresh)); };
    const QString clientProgram = qEnvironmentVariable("VESK_BENCH_CLIENT", QStringLiteral(VESK_CLIENT_PATH));
    if (pages)
        return pageSeries(clientProgram, sessionHome, clientLog(), runs);
    int clientRuns = 0;
    const auto runClient = [&](const QString &program = {}) {
        const QString map = logs.isEmpty() ? QString() : logs + QStringLiteral("/client-%1.smaps").arg(clientRuns++);
        return runOnce(program.isEmpty() ? clientProgram : program, storedSession ? sessionHome : freshHome(),
            clientLog(), map, framesOnly ? RunEnd::AtPageFrame : RunEnd::AfterIdle);
    };
    int bareRuns = 0;
    const auto runBare = [&] {
        const QString map = logs.isEmpty() ? QString() : logs + QStringLiteral("/bare-%1.smaps").arg(bareRuns++);
        return runOnce(QStringLiteral(VESK_BARE_WINDOW_PATH), freshHome(), QString(), map,
            framesOnly ? RunEnd::AtFirstFrame : RunEnd::AfterIdle);
    };

    // One warm-up each, so the first measured run does not pay for cold caches alone.
    runClient();
    if (!compared.isEmpty())
        runClient(compared);
    runBare();
    std::vector<Sample> client, other, bare;
    // A run's line: its page frame, and its CPU when the run went on long enough to measure it.
    const auto describe = [&](const char *name, const Sample &s) {
        std::fprintf(stderr, "%s page %.0f ms", name, s.pageFrameMs);
        if (!framesOnly)
            std::fprintf(stderr, ", CPU %.1f ms", s.cpuFirstMs);
    };
    for (int i = 0; i < runs; ++i) {
        // With a second client the two swap places every run, so that neither always starts first.
        const bool otherFirst = !compared.isEmpty() && i % 2 == 1;
        if (otherFirst)
            other.push_back(runClient(compared));
        client.push_back(runClient());
        if (!compared.isEmpty() && !otherFirst)
            other.push_back(runClient(compared));
        bare.push_back(runBare());
        std::fprintf(stderr, "run %d/%d: ", i + 1, runs);
        describe("client", client.back());
        if (!compared.isEmpty())
            describe("; other", other.back());
        describe("; bare", bare.back());
        std::fprintf(stderr, "\n");
    }
    const auto complete = [&](const Sample &s) {
        return s.mappedMs >= 0 && s.firstFrameMs >= 0
            && (framesOnly || (s.residentMb >= 0 && s.cpuFirstMs >= 0 && s.idlePercent >= 0));
    };
    const auto allComplete
        = [&](const std::vector<Sample> &samples) { return std::all_of(samples.begin(), samples.end(), complete); };
    if (!allComplete(client) || !allComplete(other) || !allComplete(bare)) {
        std::fprintf(stderr, "a run never showed its first frame or ended early\n");
        return 1;
    }

    const auto table = [&](const std::vector<Sample> &client, const QString &program) {
        std::printf("start-up budget, %s, %d runs each (medians)%s%s\n",
            storedSession ? "second start with a stored session" : "fresh home, sign-in page", runs,
            compared.isEmpty() ? "" : ", client ", compared.isEmpty() ? "" : qPrintable(program));
        // The ratio of medians is the figure; the range of the runs' own ratios (each client run over
        // the bare run beside it) shows how far one series can stray from it on this machine.
        std::printf("%-30s %10s %10s %11s %13s   %s\n", "", "client", "bare", "client/bare", "run pairs", "goal");
        const auto row = [&](const char *name, double Sample::*field, const char *goal, bool difference = false) {
            const double c = medianOf(client, field), b = medianOf(bare, field);
            std::vector<double> pairs;
            for (std::size_t i = 0; i < client.size(); ++i)
                pairs.push_back(difference ? client[i].*field - bare[i].*field
                                           : (bare[i].*field > 0 ? client[i].*field / bare[i].*field : 0.0));
            const auto [low, high] = std::minmax_element(pairs.begin(), pairs.end());
            char relation[32], spread[48];
            if (difference) {
                std::snprintf(relation, sizeof relation, "%+.1f", c - b);
                std::snprintf(spread, sizeof spread, "%+.1f..%+.1f", *low, *high);
            } else {
                std::snprintf(relation, sizeof relation, "%.2fx", b > 0 ? c / b : 0.0);
                std::snprintf(spread, sizeof spread, "%.2f..%.2fx", *low, *high);
            }
            std::printf("%-30s %10.1f %10.1f %11s %13s   %s\n", name, c, b, relation, spread, goal);
        };
        row("window mapped (ms)", &Sample::mappedMs, "");
        row("first frame (ms)", &Sample::firstFrameMs, "");
        row(storedSession ? "first page frame (ms)" : "sign-in page frame (ms)", &Sample::pageFrameMs, "<= 1.5x");
        if (framesOnly)
            return;
        row("resident 5 s after frame (MB)", &Sample::residentMb, "<= +35 MB", true);
        row("CPU in first 10 s (ms)", &Sample::cpuFirstMs, storedSession ? "<= 2.5x" : "<= 2x");
        row("CPU at idle, 15-25 s (%)", &Sample::idlePercent, "~ cursor only", true);
    };
    table(client, clientProgram);
    if (!compared.isEmpty()) {
        std::printf("\n");
        table(other, compared);
    }
    return 0;
}
