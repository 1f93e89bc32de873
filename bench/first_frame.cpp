// Measures the time from starting a process to its first frame (for the client: the first frame
// with its routed page, the sign-in page without a session) and its resident memory a second
// later, for the client and for a bare Qt Quick window, alternating runs so both see the same
// machine:
//   bench_first_frame [runs] [extra client arguments...]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample {
    double firstFrameMs = -1;
    double residentMb = -1;
};

Sample startOnce(const QString &program, const QStringList &arguments)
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
    Sample sample;
    QByteArray output;
    while (!output.contains("first-frame\n")) {
        if (!process.waitForReadyRead(30000))
            return sample;
        output += process.readAllStandardOutput();
    }
    sample.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(10000);
    output += process.readAllStandardOutput();
    const qsizetype at = output.indexOf("rss-kb ");
    if (at >= 0)
        sample.residentMb = output.mid(at + 7).split('\n').value(0).toDouble() / 1024.0;
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char *name, const std::vector<Sample> &samples)
{
    std::vector<double> times, memory;
    for (const Sample &sample : samples) {
        times.push_back(sample.firstFrameMs);
        memory.push_back(sample.residentMb);
    }
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    std::printf("%-12s first frame median %7.1f ms (min %7.1f, max %7.1f)   resident median %6.1f MB   (%zu runs)\n",
        name, median(times), *fastest, *slowest, median(memory), samples.size());
}

bool failed(const std::vector<Sample> &samples)
{
    return std::any_of(samples.begin(), samples.end(), [](const Sample &s) { return s.firstFrameMs < 0; });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 15;
    const QStringList clientArgs = args.mid(2);
    std::vector<Sample> client, bare;
    // One warm-up each, so the first run does not pay for cold caches alone.
    startOnce(QStringLiteral(VESK_CLIENT_PATH), clientArgs);
    startOnce(QStringLiteral(VESK_BARE_WINDOW_PATH), {});
    for (int i = 0; i < runs; ++i) {
        client.push_back(startOnce(QStringLiteral(VESK_CLIENT_PATH), clientArgs));
        bare.push_back(startOnce(QStringLiteral(VESK_BARE_WINDOW_PATH), {}));
    }
    if (failed(client) || failed(bare)) {
        std::fprintf(stderr, "a run never showed its first frame\n");
        return 1;
    }
    report("quenorvesk", client);
    report("bare window", bare);
    return 0;
}
