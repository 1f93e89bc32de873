// Measures the time from starting a process to its first frame, for the client and for a bare
// Qt Quick window, alternating runs so both see the same machine:
//   bench_first_frame [runs] [extra client arguments...]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double timeToFirstFrame(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("first-frame\n")) {
        if (!process.waitForReadyRead(30000))
            return -1;
        output += process.readAllStandardOutput();
    }
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    return elapsed;
}

void report(const char *name, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    std::printf("%-12s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%zu runs)\n", name, median, samples.front(),
        samples.back(), samples.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 15;
    const QStringList clientArgs = args.mid(2);
    std::vector<double> client, bare;
    // One warm-up each, so the first run does not pay for cold caches alone.
    timeToFirstFrame(QStringLiteral(VESK_CLIENT_PATH), clientArgs);
    timeToFirstFrame(QStringLiteral(VESK_BARE_WINDOW_PATH), {});
    for (int i = 0; i < runs; ++i) {
        client.push_back(timeToFirstFrame(QStringLiteral(VESK_CLIENT_PATH), clientArgs));
        bare.push_back(timeToFirstFrame(QStringLiteral(VESK_BARE_WINDOW_PATH), {}));
    }
    if (std::count(client.begin(), client.end(), -1.0) || std::count(bare.begin(), bare.end(), -1.0)) {
        std::fprintf(stderr, "a run never showed its first frame\n");
        return 1;
    }
    report("quenorvesk", client);
    report("bare window", bare);
    return 0;
}
