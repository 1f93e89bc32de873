// The conversation rail over 2,000 conversations: the time from the conversations being in the
// chat store to the rail's first frame (a chat state holder made over the store, its rail model,
// and the real ChatRail in a window), the resident memory that adds, and how many rows the list
// built. Run under a display or with QT_QPA_PLATFORM=offscreen and QT_QUICK_BACKEND=software.
//   bench_chat_rail [conversations] [runs]
// Build in Release to measure.
#include "design/fonts/application_fonts.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "frames.h"
#include "rail_scene.h"
#include "resident_memory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace vesk;
using vesk::bench::residentMiB;
using vesk::bench::waitForFrame;

namespace {

// Every field follows from the index alone, so each run and each start of the program sees the
// same rail.
QList<Conversation> conversations(int count)
{
    QList<Conversation> out;
    out.reserve(count);
    for (int n = 0; n < count; ++n) {
        Conversation c;
        c.id = QStringLiteral("c-%1").arg(n);
        c.name = QStringLiteral("Conversation number %1").arg(n);
        c.kind = n % 3 == 0 ? ConversationKind::OneToOne : ConversationKind::Group;
        // Conversation 3 gets the single participant u-3, conversation 4 gets u-4 to u-7. The ids
        // wrap at 300, so people recur across conversations as n grows.
        for (int p = 0; p < (n % 3 == 0 ? 1 : 4); ++p)
            c.participants.append(
                Person{QStringLiteral("u-%1").arg((n + p) % 300), QStringLiteral("Person %1").arg(p)});
        c.preview = QStringLiteral("A last message of ordinary length, about what people write.");
        c.timeLabel = QStringLiteral("9:41 AM");
        c.unread = n % 7 == 0;
        // Counts run from 1 to 12: conversation 14 is unread with 14 % 12 + 1 = 3.
        c.unreadCount = c.unread ? n % 12 + 1 : 0;
        c.pinned = n < 8;
        // Hides 21 of the default 2,000, numbers 0, 97, 194 and so on up to 1940. Number 0 is
        // pinned as well.
        c.hidden = n % 97 == 0;
        out.append(c);
    }
    return out;
}

// Walks the visual tree, not the QObject tree, and counts items by the prefix of their object
// name. An item under a hidden parent reports itself as not visible, so it is left out.
int builtRows(QQuickItem *item)
{
    int rows = 0;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName().startsWith(QLatin1String("conversation-")) && child->isVisible())
            ++rows;
        rows += builtRows(child);
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerApplicationFonts();
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // Loaded once and instantiated anew in each run, so this call falls outside the timings.
    loadRailScene(component, 320, "anchors.fill: parent", {}, QStringLiteral("chat_rail.qml"));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.resize(320, 800);
    window.show();
    // The window's own first frame is over before any run, so setting up the window is not charged
    // to run 1.
    waitForFrame(window);

    const QList<Conversation> data = conversations(count);
    std::printf("rail of %d conversations, %d runs\n", count, runs);
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        ChatStore::instance()->replaceConversations(data);
        // Taken once the store is filled, so the growth reported is that of the holder, its models
        // and the scene, without the conversations themselves.
        const double before = residentMiB();

        QElapsedTimer clock;
        clock.start();
        auto *cubit = new ChatCubit(QStringLiteral("u-0"), nullptr, ChatCubit::Options{});
        const double holderMs = double(clock.nsecsElapsed()) / 1e6;
        // The holder is passed as an initial property so that it is set before the scene's
        // creation completes, rather than assigned to a rail already built without one.
        QObject *object
            = component.createWithInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(cubit)}});
        auto *rail = qobject_cast<QQuickItem *>(object);
        // Until it has a parent item in the window, the rail belongs to no scene and would not be
        // drawn.
        rail->setParentItem(window.contentItem());
        waitForFrame(window);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        times.append(ms);
        // Read after the time is taken, so reading memory does not lengthen it.
        const double after = residentMiB();
        std::printf("run %d: first frame %.1f ms (holder and its models %.1f ms), resident +%.1f MiB, rows built %d\n",
            run + 1, ms, holderMs, after - before, builtRows(rail));
        // The rail goes before the holder its bindings refer to. Pending events are then handled
        // here instead of inside the next run's timing.
        delete rail;
        delete cubit;
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    // With five runs this is the third fastest; an even number of runs gives the upper of the two
    // middle times. There is always at least one run, so the index is valid.
    std::printf("median first frame %.1f ms\n", times.at(times.size() / 2));
    return 0;
}
