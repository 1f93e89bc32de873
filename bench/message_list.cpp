// The message list over a conversation of 5,000 messages of mixed kinds (plain lines, runs,
// replies, reactions, files, images, system lines, edited and deleted ones): the time from the
// messages being in the chat store to the list's first frame on the newest page, the frame
// times while flicking from the newest message to the oldest, the delegates alive at the end,
// and the resident memory the list adds. Run under Xvfb (xvfb-run -a) for real frames, or with
// QT_QPA_PLATFORM=offscreen.
//   bench_message_list [messages] [runs]
// Build in Release to measure.
#include "design/fonts/application_fonts.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "frames.h"
#include "resident_memory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>

using namespace vesk;
using vesk::bench::residentMiB;
using vesk::bench::waitForFrame;

namespace {

// The id ties the parts together: messages are stored under it, the conversation carries it and
// the cubit selects it, so all three must use this one value.
const QString kConversation = QStringLiteral("c-long");

// Builds messages oldest first, each one fixed by its index alone, so every run and every build
// measures the same conversation. The kinds overlap where the divisors meet: message 35 is both a
// reply and has reactions, and message 0 gets every mark except the reply.
QList<ChatMessage> history(int count)
{
    static const QStringList lines{QStringLiteral("Morning! Has anyone looked at the release notes yet?"),
        QStringLiteral("Yes, they read well. One typo in the second section."),
        QStringLiteral("The rollout is at 25 %, error rates flat, latency as before. We go on at noon "
                       "unless someone shouts, and then we look at the numbers again together."),
        QStringLiteral("👍"), QStringLiteral("Link for later: https://handbook.quenorvesk.test/releases/4-12")};
    QList<ChatMessage> out;
    out.reserve(count);
    for (int n = 0; n < count; ++n) {
        ChatMessage m;
        m.id = QStringLiteral("m-%1").arg(n);
        // Runs of one to four messages of one author.
        const int author = (n / (1 + n % 4)) % 9;
        m.author = Person{QStringLiteral("u-%1").arg(author), QStringLiteral("Person %1").arg(author)};
        m.author.isMe = author == 0;
        m.text = lines.at(n % lines.size());
        // The minute is padded to two digits: message 65 gives 65 % 60 = 5 and so "9:05 AM".
        m.timeLabel = QStringLiteral("9:%1 AM").arg(n % 60, 2, 10, QLatin1Char('0'));
        if (n % 53 == 0) {
            m.systemEvent = MessageSystemEvent{QStringLiteral("SYSTEM_JOIN"), QStringLiteral("Person 4")};
            m.text.clear();
        }
        // The quote needs a message before this one, so message 0 is left out; at(-1) would be out
        // of range.
        if (n % 7 == 0 && n > 0)
            m.replyTo = MessageQuote::of(out.at(n - 1));
        if (n % 5 == 0)
            m.reactions = {Reaction{QStringLiteral("👍"), 3, false}, Reaction{QStringLiteral("🎉"), 1, true}};
        if (n % 11 == 0)
            m.attachments = {MessageAttachment{QStringLiteral("f-%1").arg(n), QStringLiteral("photo-%1.jpg").arg(n),
                MessageAttachmentKind::image, QStringLiteral("image/jpeg"), 400000}};
        // Appends where the image above assigns, so this order matters: message 143 (11 x 13)
        // keeps its image and gains the file, while the reverse order would lose the file.
        if (n % 13 == 0)
            m.attachments.append(MessageAttachment{QStringLiteral("d-%1").arg(n), QStringLiteral("notes-%1.pdf").arg(n),
                MessageAttachmentKind::file, std::nullopt, 120000});
        m.edited = n % 17 == 0;
        m.deleted = n % 97 == 0;
        m.priority = n % 71 == 0 ? MessagePriority::urgent : MessagePriority::standard;
        out.append(m);
    }
    return out;
}

// Walks the visual children recursively, since delegates sit below the list's content item and not
// directly under the list. It counts by the object name's prefix, so it also finds delegates
// outside the visible area, and renaming them in the QML would turn the figure into 0.
int delegatesAlive(QQuickItem *item)
{
    int count = 0;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName().startsWith(QLatin1String("entry-")))
            ++count;
        count += delegatesAlive(child);
    }
    return count;
}

// Takes the list by value, so sorting leaves the caller's order alone. The index is p times the
// size, rounded down: three runs at 0.5 give index 1, the middle one, while four give index 2, the
// upper of the two middle ones. With 50 frames p99 is index 49, the slowest frame.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size()))));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerApplicationFonts();
    // atoi gives 0 for text that is no number, which max raises to 1, so there is at least one
    // message and one run.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The list is the root object, so contentY, originY and topMargin can be read straight from
    // the created item. Its size matches the window's, which makes one page 800 pixels high.
    component.setData(R"(
        import QtQuick
        import Vesk.Chat
        ChatMessageList {
            width: 900
            height: 800
        })",
        QUrl::fromLocalFile(QStringLiteral("/bench/message_list.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.resize(900, 800);
    window.show();
    // Gets the empty window's own first frame out of the way before anything is timed.
    waitForFrame(window);

    // The first list of the process also loads and compiles every type it uses, sizes its glyph
    // caches and so on: show a short conversation once, outside the figures, and report that
    // first cost on its own.
    {
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        Conversation warm;
        warm.id = kConversation;
        ChatStore::instance()->replaceConversations({warm});
        ChatStore::instance()->replaceMessages(kConversation, history(60));
        // Read after the store is filled, so the figure covers the cubit and the list but not the
        // messages themselves.
        const double before = residentMiB();
        QElapsedTimer clock;
        clock.start();
        ChatCubit::Options options;
        options.initialSelection = kConversation;
        // The user id matches author 0 of history(), whose messages are marked as the member's
        // own.
        auto *cubit = new ChatCubit(QStringLiteral("u-0"), nullptr, options);
        cubit->select(kConversation);
        auto *list = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(cubit)}}));
        // A created item has no visual parent and would never be drawn without this. It sets no
        // QObject parent, so the list still has to be deleted by hand.
        list->setParentItem(window.contentItem());
        waitForFrame(window);
        std::printf("first list of the process (60 messages): %.1f ms, resident +%.1f MiB\n",
            double(clock.nsecsElapsed()) / 1e6, residentMiB() - before);
        // The list goes first because it holds the cubit as a property.
        delete list;
        delete cubit;
        QCoreApplication::processEvents();
    }

    // Made once, outside the clock and before each run's memory baseline, so generating the
    // messages counts in neither figure.
    const QList<ChatMessage> data = history(count);
    Conversation conversation;
    conversation.id = kConversation;
    conversation.name = QStringLiteral("A long conversation");
    std::printf("message list of %d messages, %d runs\n", count, runs);
    QList<double> firstFrames;
    for (int run = 0; run < runs; ++run) {
        // Each run gets a new store and, below, a new cubit, so nothing loaded by the run before
        // shortens this one.
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        ChatStore::instance()->replaceConversations({conversation});
        ChatStore::instance()->replaceMessages(kConversation, data);
        const double before = residentMiB();

        QElapsedTimer clock;
        clock.start();
        ChatCubit::Options options;
        options.initialSelection = kConversation;
        auto *cubit = new ChatCubit(QStringLiteral("u-0"), nullptr, options);
        cubit->select(kConversation);
        // A part of the first-frame time, not an addition to it: the same clock runs on until the
        // frame.
        const double holderMs = double(clock.nsecsElapsed()) / 1e6;
        QObject *object
            = component.createWithInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(cubit)}});
        auto *list = qobject_cast<QQuickItem *>(object);
        list->setParentItem(window.contentItem());
        waitForFrame(window);
        const double firstFrame = double(clock.nsecsElapsed()) / 1e6;
        firstFrames.append(firstFrame);
        const double shown = residentMiB();

        // Flick from the newest message to the oldest, one frame per step of about a screen.
        QList<double> frames;
        // Less than the 800 pixels of the view, so consecutive steps overlap by 200 and no message
        // is jumped over.
        const double step = 600;
        double lastY = list->property("contentY").toDouble();
        QElapsedTimer frame;
        // The guard only bounds the loop should the top never be reached; the normal way out is
        // the break below.
        for (int guard = 0; guard < 20000; ++guard) {
            // Read anew for each step, because a list view estimates the height of rows it has not
            // made and moves its origin as it learns more. With an origin of -1000 and a margin of
            // 8 the top is -1008, so a step from -600 stops there and not at -1200.
            const double minY = list->property("originY").toDouble() - list->property("topMargin").toDouble();
            const double target = std::max(minY, lastY - step);
            list->setProperty("contentY", target);
            frame.start();
            waitForFrame(window);
            frames.append(double(frame.nsecsElapsed()) / 1e6);
            const double nowY = list->property("contentY").toDouble();
            const double newMinY = list->property("originY").toDouble() - list->property("topMargin").toDouble();
            // The top may have moved while the frame was made, so both the position and the target
            // are held against the new one. If a target of -1008 was the top but the origin is now
            // -3000, the flick goes on. Half a pixel allows for fractional positions.
            if (nowY <= newMinY + 0.5 && target <= newMinY + 0.5)
                break;
            // Continues from where the list really is, which can differ from the target if it
            // corrected its position during layout.
            lastY = nowY;
        }
        // Must come before the list is deleted, while it still stands at the oldest message.
        const int alive = delegatesAlive(list);
        const double after = residentMiB();
        // Both memory figures count from the same baseline, so the one after the flick includes
        // the one for the first page.
        std::printf("run %d: newest page %.1f ms (holder and models %.1f ms); flick %lld frames, median %.2f ms, "
                    "p99 %.2f ms; delegates alive at the oldest %d; resident +%.1f MiB shown, +%.1f MiB after "
                    "the flick\n",
            run + 1, firstFrame, holderMs, qlonglong(frames.size()), percentile(frames, 0.5), percentile(frames, 0.99),
            alive, shown - before, after - before);
        delete list;
        delete cubit;
        // Delivers the events still queued from this run, so they do not fall into the next one's
        // figures.
        QCoreApplication::processEvents();
    }
    std::printf("median newest page %.1f ms\n", percentile(firstFrames, 0.5));
    return 0;
}
