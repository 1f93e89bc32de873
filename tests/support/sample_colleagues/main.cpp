// The sample world's colleagues in a running meeting, on the video-room gateway through our own
// media engine, so a member who joins sees and hears them:
//   vesk-sample-colleagues --gateway URL --room N USER...
// Each USER (a user identifier of the sample people) publishes a test picture with their name
// drawn in and a tone; one of them speaks at a time, a few seconds each, and the first shares a
// test screen now and then. SIGTERM makes them leave the room and the program end.
#include "core/platform/termination_signal.h"
#include "media/vesk_webrtc/gst_runtime.h"
#include "sample_colleague.h"

#include <QCommandLineParser>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

// Who speaks, for how long, and the pause before the next one.
constexpr auto kTurn = 4s;
constexpr auto kPause = 1s;
// The first colleague shares a test screen for a while, now and then.
constexpr int kTurnsBetweenShares = 12;
constexpr int kTurnsSharing = 6;

QHash<QString, QString> sampleNames(const QString &file)
{
    QHash<QString, QString> names;
    QFile people(file);
    if (!people.open(QIODevice::ReadOnly))
        return names;
    for (const QJsonValue &entry : QJsonDocument::fromJson(people.readAll()).array()) {
        const QJsonObject person = entry.toObject();
        names.insert(person.value(QStringLiteral("id")).toString(),
            person.value(QStringLiteral("firstName")).toString() + QLatin1Char(' ')
                + person.value(QStringLiteral("lastName")).toString());
    }
    return names;
}

// A label to lay over a picture: `text` in white on a dark band.
bool writeLabel(const QString &text, int pixelSize, const QString &path)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int margin = pixelSize / 2;
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + margin, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 170));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    return image.save(path, "PNG");
}

// What each colleague looks like: a moving ball on their own colour with their name.
sample::SampleColleague::Pictures picturesOf(const QString &userId, const QString &name, int index, const QDir &folder)
{
    static const char *const kBackgrounds[] = {"0xff2b4c7e", "0xff6a3d7a", "0xff2f6b4f", "0xff7a4a2b"};
    const QString camera = folder.filePath(userId + QStringLiteral("-name.png"));
    const QString screen = folder.filePath(userId + QStringLiteral("-screen.png"));
    if (!writeLabel(name, 40, camera) || !writeLabel(QStringLiteral("%1's screen").arg(name), 56, screen))
        std::fprintf(stderr, "vesk-sample-colleagues: cannot draw %s's name\n", qPrintable(userId));
    sample::SampleColleague::Pictures pictures;
    pictures.camera = QStringLiteral("videotestsrc is-live=true pattern=ball background-color=%1 ! "
                                     "video/x-raw,width=640,height=360,framerate=15/1 ! "
                                     "gdkpixbufoverlay location=\"%2\" offset-x=24 offset-y=24")
                          .arg(QLatin1String(kBackgrounds[index % int(std::size(kBackgrounds))]), camera);
    pictures.screen = QStringLiteral("videotestsrc is-live=true pattern=smpte ! "
                                     "video/x-raw,width=1280,height=720,framerate=15/1 ! "
                                     "gdkpixbufoverlay location=\"%1\" offset-x=40 offset-y=300")
                          .arg(screen);
    return pictures;
}

struct Meeting {
    std::vector<std::unique_ptr<sample::SampleColleague>> colleagues;
    bool ending = false;
};

QCoro::Task<> runMeeting(Meeting &meeting)
{
    co_await webrtc::prepareGStreamer();
    std::vector<sample::SampleColleague *> joined;
    for (const auto &colleague : meeting.colleagues) {
        if (meeting.ending)
            co_return;
        sample::SampleColleague *each = colleague.get();
        const bool ok = co_await each->join();
        if (ok)
            joined.push_back(each);
    }
    std::printf("%d sample colleagues in the room\n", int(joined.size()));
    std::fflush(stdout);
    if (joined.empty())
        co_return;
    for (int turn = 0; !meeting.ending; ++turn) {
        sample::SampleColleague *speaker = joined.at(std::size_t(turn) % joined.size());
        // The first colleague shares for a few turns, now and then.
        const bool share = turn % kTurnsBetweenShares >= kTurnsBetweenShares - kTurnsSharing;
        if (joined.front()->sharing() != share)
            co_await joined.front()->setSharing(share);
        if (meeting.ending)
            co_return;
        speaker->setSpeaking(true);
        co_await QCoro::sleepFor(kTurn);
        if (meeting.ending)
            co_return;
        speaker->setSpeaking(false);
        co_await QCoro::sleepFor(kPause);
    }
}

QCoro::Task<> endMeeting(Meeting &meeting)
{
    meeting.ending = true;
    for (const auto &colleague : meeting.colleagues) {
        sample::SampleColleague *each = colleague.get();
        co_await each->leave();
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    // Names are drawn with Qt's fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The sample meeting's colleagues on the video-room gateway"));
    parser.addHelpOption();
    const QCommandLineOption gatewayOption(
        QStringLiteral("gateway"), QStringLiteral("The gateway's address (http://.../janus)."), QStringLiteral("url"));
    const QCommandLineOption roomOption(QStringLiteral("room"), QStringLiteral("The video room."), QStringLiteral("n"));
    const QCommandLineOption peopleOption(QStringLiteral("people"), QStringLiteral("The sample people (names)."),
        QStringLiteral("file"), QStringLiteral(VESK_SAMPLE_DATA_DIR "/people.json"));
    parser.addOption(gatewayOption);
    parser.addOption(roomOption);
    parser.addOption(peopleOption);
    parser.addPositionalArgument(QStringLiteral("users"), QStringLiteral("The colleagues' user identifiers."));
    parser.process(app);
    bool roomRead = false;
    const qint64 room = parser.value(roomOption).toLongLong(&roomRead);
    if (!parser.isSet(gatewayOption) || !roomRead || parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "vesk-sample-colleagues: --gateway URL --room N USER... are needed\n");
        return 2;
    }
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "vesk-sample-colleagues: no folder for the pictures\n");
        return 1;
    }
    const QHash<QString, QString> names = sampleNames(parser.value(peopleOption));
    Meeting meeting;
    int index = 0;
    for (const QString &userId : parser.positionalArguments()) {
        const QString name = names.value(userId, userId);
        meeting.colleagues.push_back(std::make_unique<sample::SampleColleague>(
            parser.value(gatewayOption), room, userId, picturesOf(userId, name, index++, QDir(folder.path()))));
    }
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::received, &app, [&meeting] {
        if (!meeting.ending)
            endMeeting(meeting);
    });
    QTimer::singleShot(0, &app, [&meeting] { runMeeting(meeting); });
    const int code = app.exec();
    meeting.colleagues.clear();
    return code;
}
