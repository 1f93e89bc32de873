// A colleague's very long message (100,000 characters by default) arriving live in the open
// conversation, shown by the rail and the message list side by side as on the desktop: how long
// the window stops answering (the longest gap between two turns of its event loop, timed by a
// 1 ms timer) from the message's arrival until two seconds later, against the same for a
// message of one line in the same run (the floor), and the time to the first frame after it.
// Run under Xvfb (xvfb-run -a) for real frames, or with QT_QPA_PLATFORM=offscreen.
//   bench_long_message [characters] [runs]
// Build in Release to measure.
#include "core/api/api_client.h"
#include "core/config/app_config.h"
#include "design/fonts/application_fonts.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "frames.h"
#include "hand_fed_stream.h"
#include "rail_scene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vesk;
using vesk::bench::HandFedStream;
using vesk::bench::waitForFrame;

namespace {

const QString kConversation = QStringLiteral("c-long");

// Paragraphs of prose with a little markup, as a long report pasted into a chat.
QString longText(int characters)
{
    QStringList paragraphs;
    qsizetype length = 0;
    for (int n = 1; length < characters; ++n) {
        paragraphs.append(QStringLiteral("%1. The rollout went on through the night: **error rates** stayed flat, "
                                         "latency as before, and the canary in the second region caught the one "
                                         "regression we had, in the retry path of `send_queue`.")
                              .arg(n));
        length += paragraphs.constLast().size() + 1;
    }
    return paragraphs.join(QLatin1Char('\n')).left(characters);
}

QList<ChatMessage> history()
{
    QList<ChatMessage> out;
    for (int n = 0; n < 30; ++n) {
        ChatMessage m;
        m.id = QStringLiteral("m-%1").arg(n);
        m.author = Person{QStringLiteral("u-%1").arg(n % 3), QStringLiteral("Person %1").arg(n % 3)};
        m.author.isMe = n % 3 == 0;
        m.text = QStringLiteral("An ordinary line of the conversation, number %1.").arg(n);
        m.timeLabel = QStringLiteral("9:%1 AM").arg(n, 2, 10, QLatin1Char('0'));
        out.append(m);
    }
    return out;
}

VeskEvent arrival(const QString &id, const QString &body)
{
    return VeskEvent{VeskEventType::messageCreated, kConversation, 0,
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("channelId"), kConversation},
            {QStringLiteral("authorId"), QStringLiteral("u-1")}, {QStringLiteral("body"), body},
            {QStringLiteral("messageType"), QStringLiteral("TEXT")},
            {QStringLiteral("createdAt"), QStringLiteral("2026-12-14T09:41:12.345Z")},
            {QStringLiteral("attachments"), QJsonArray()}}};
}

struct Outcome {
    double longestStallMs = 0;
    double firstFrameMs = 0;
    bool shown = false;
};

// Shows the conversation, lets the window settle, then hands it `body` live and watches the
// event loop for two seconds.
Outcome arrive(QQmlComponent &component, QQuickWindow &window, const QString &body, int run)
{
    // Live messages are read by the service's repository; nothing answers on its address.
    ApiClient client(AppConfig(QStringLiteral("http://127.0.0.1:9/api/v1")));
    RemoteChatRepository repository(
        client, [] { return QStringLiteral("u-0"); }, nullptr);
    ChatStore::replaceInstance(std::make_shared<ChatStore>());
    Conversation conversation;
    conversation.id = kConversation;
    conversation.name = QStringLiteral("A conversation");
    conversation.participants = {Person{QStringLiteral("u-0"), QStringLiteral("Person 0")},
        Person{QStringLiteral("u-1"), QStringLiteral("Person 1")}};
    ChatStore::instance()->replaceConversations({conversation});
    ChatStore::instance()->replaceMessages(kConversation, history());
    HandFedStream stream;
    ChatCubit::Options options;
    options.initialSelection = kConversation;
    options.eventStream = &stream;
    auto *cubit = new ChatCubit(QStringLiteral("u-0"), &repository, options);
    cubit->select(kConversation);
    auto *scene = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(cubit)}}));
    scene->setParentItem(window.contentItem());
    for (int i = 0; i < 5; ++i)
        waitForFrame(window);

    Outcome outcome;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool framed = false;
    const auto frames = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        if (!framed) {
            framed = true;
            outcome.firstFrameMs = double(clock.nsecsElapsed()) / 1e6;
        }
    });
    clock.start();
    tick.start();
    stream.deliver(arrival(QStringLiteral("live-%1").arg(run), body));
    window.update();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    QObject::disconnect(frames);
    outcome.longestStallMs = double(longest) / 1e6;
    outcome.shown = cubit->messageModel()->rowCount() > 30;
    delete scene;
    delete cubit;
    QCoreApplication::processEvents();
    return outcome;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerApplicationFonts();
    const int characters = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    loadRailScene(component, 1280, "width: 320; height: parent.height",
        "ChatMessageList { x: 320; width: 960; height: parent.height; cubit: root.cubit }",
        QStringLiteral("long_message.qml"));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.resize(1280, 800);
    window.show();
    waitForFrame(window);
    // The first scene of the process loads and compiles every type: once, outside the figures.
    arrive(component, window, QStringLiteral("Warming up."), 0);

    const QString body = longText(characters);
    QList<double> floors;
    QList<double> stalls;
    std::printf("a message of %d characters arriving live, %d runs\n", characters, runs);
    for (int run = 1; run <= runs; ++run) {
        const Outcome floor = arrive(component, window, QStringLiteral("A line of the usual length."), run);
        const Outcome long_ = arrive(component, window, body, run);
        if (!floor.shown || !long_.shown) {
            std::fprintf(stderr, "the message did not reach the list\n");
            return 1;
        }
        floors.append(floor.longestStallMs);
        stalls.append(long_.longestStallMs);
        std::printf("run %d: one line: longest stall %.1f ms, first frame %.1f ms; long message: longest stall "
                    "%.1f ms, first frame %.1f ms; ratio %.1f\n",
            run, floor.longestStallMs, floor.firstFrameMs, long_.longestStallMs, long_.firstFrameMs,
            long_.longestStallMs / std::max(0.1, floor.longestStallMs));
    }
    std::printf("median longest stall: %.1f ms against %.1f ms for one line (ratio %.1f)\n", median(stalls),
        median(floors), median(stalls) / std::max(0.1, median(floors)));
    return 0;
}
