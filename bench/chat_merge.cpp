// Live message events merged by the chat state holder into the store and the open
// conversation's model, on the UI thread: events per second and the longest single event; then
// the resident memory of 50 conversations of 1,000 messages held by the store and the holder,
// against the same process before.
//   bench_chat_merge [events]
// Build in Release to measure.
#include "core/api/api_client.h"
#include "core/config/app_config.h"
#include "features/chat/application/chat_cubit.h"
#include "features/chat/data/chat_store.h"
#include "features/chat/data/remote_chat_repository.h"
#include "hand_fed_stream.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <cstdio>

using namespace vesk;
using vesk::bench::HandFedStream;
using vesk::bench::residentMiB;

namespace {

// Stored messages take ids that begin with "m-", while those in payload begin with "live-", so an
// event in the feed cannot clash with a message seeded here.
ChatMessage message(int n, const QString &author)
{
    ChatMessage m;
    m.id = QStringLiteral("m-%1").arg(n);
    m.author = Person{author, QStringLiteral("Someone %1").arg(author)};
    m.text = QStringLiteral("Message number %1 with a line of ordinary length, about what people write.").arg(n);
    m.timeLabel = QStringLiteral("9:41 AM");
    return m;
}

// Both participants matter to the rest of the run: u-1 is the id handed to the repository and the
// state holder as the current user, and u-2 writes the seeded page and the live messages.
Conversation conversationNo(int n)
{
    Conversation c;
    c.id = QStringLiteral("c-%1").arg(n);
    c.name = QStringLiteral("Conversation %1").arg(n);
    c.kind = ConversationKind::Group;
    c.participants
        = {Person{QStringLiteral("u-1"), QStringLiteral("One")}, Person{QStringLiteral("u-2"), QStringLiteral("Two")}};
    return c;
}

// Only the id, the body and the channel vary between calls; author and creation time are the same
// for all of them. The edit events start from this object too, so they carry a full message rather
// than just the changed keys.
QJsonObject payload(int n, const QString &channel)
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("live-%1").arg(n)}, {QStringLiteral("channelId"), channel},
        {QStringLiteral("authorId"), QStringLiteral("u-2")},
        {QStringLiteral("body"), QStringLiteral("Live message %1, a sentence of the usual length for a chat.").arg(n)},
        {QStringLiteral("messageType"), QStringLiteral("TEXT")},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-14T09:41:12.345Z")},
        {QStringLiteral("attachments"), QJsonArray()}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so the feed has at least one event
    // and the rate has something to divide.
    const int events = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    ApiClient client(AppConfig(QStringLiteral("http://127.0.0.1:9/api/v1")));
    RemoteChatRepository repository(
        client, [] { return QStringLiteral("u-1"); }, nullptr);
    // Declared outside both blocks because each state holder gets a plain pointer to it through
    // its options, so it has to outlive them.
    HandFedStream stream;

    // Merging: the open conversation starts with its first page; every event is a new message,
    // an edit or a reaction of it.
    {
        // The holder is not passed a store, so the shared instance is replaced and filled before
        // the holder is made.
        ChatStore::replaceInstance(std::make_shared<ChatStore>());
        const auto store = ChatStore::instance();
        QList<Conversation> conversations;
        for (int i = 0; i < 50; ++i)
            conversations.append(conversationNo(i));
        store->replaceConversations(conversations);
        QList<ChatMessage> page;
        for (int i = 0; i < 50; ++i)
            page.append(message(i, QStringLiteral("u-2")));
        store->replaceMessages(QStringLiteral("c-0"), page);
        ChatCubit::Options options;
        options.eventStream = &stream;
        options.initialSelection = QStringLiteral("c-0");
        ChatCubit cubit(QStringLiteral("u-1"), &repository, options);

        // The whole feed is built before the clock starts, which keeps the cost of making JSON out
        // of the figures.
        QList<VeskEvent> feed;
        for (int i = 0; i < events; ++i) {
            const int kind = i % 10;
            // The first ten events are all creations; from then on each ten hold seven creations,
            // two edits and one reaction. With 10,000 events that makes 7,003 creations, 1,998
            // edits and 999 reactions.
            if (kind < 7 || i < 10) {
                feed.append(VeskEvent{
                    VeskEventType::messageCreated, QStringLiteral("c-0"), 0, payload(i, QStringLiteral("c-0"))});
            } else if (kind < 9) {
                // Going back three lands on a created message: event 17 edits live-14 and event 18
                // edits live-15.
                QJsonObject edit = payload(i - 3, QStringLiteral("c-0"));
                edit.insert(QStringLiteral("body"), QStringLiteral("Edited %1").arg(i));
                edit.insert(QStringLiteral("editedAt"), QStringLiteral("2026-12-14T09:42:00.000Z"));
                feed.append(VeskEvent{VeskEventType::messageEdited, QStringLiteral("c-0"), 0, edit});
            } else {
                feed.append(VeskEvent{VeskEventType::reactionAdded, QStringLiteral("c-0"), 0,
                    QJsonObject{{QStringLiteral("messageId"), QStringLiteral("live-%1").arg(i - 2)},
                        {QStringLiteral("emoji"), QStringLiteral("👍")},
                        {QStringLiteral("userId"), QStringLiteral("u-%1").arg(i)}}});
            }
        }
        QElapsedTimer total;
        QElapsedTimer one;
        qint64 longest = 0;
        qsizetype longestAt = 0;
        int overOneMs = 0;
        total.start();
        for (qsizetype i = 0; i < feed.size(); ++i) {
            one.start();
            // Slots connected directly run before this returns, so the interval covers their work.
            // Nothing turns the event loop between deliveries, so work they put off to it is not
            // timed.
            stream.deliver(feed.at(i));
            const qint64 took = one.nsecsElapsed();
            overOneMs += took > 1000000 ? 1 : 0;
            // The strict comparison keeps the first of equally long events. The printed index
            // counts from 0.
            if (took > longest) {
                longest = took;
                longestAt = i;
            }
        }
        const double seconds = double(total.nsecsElapsed()) / 1e9;
        std::printf("merge: %d events in %.3f s: %.0f events/s, longest event %.2f ms (event %lld), %d events over "
                    "1 ms, model rows %d\n",
            events, seconds, events / seconds, double(longest) / 1e6, qint64(longestAt), overOneMs,
            cubit.messageModel()->rowCount());
    }

    // Memory: 50 conversations of 1,000 messages, in the store and published by a holder.
    ChatStore::replaceInstance(std::make_shared<ChatStore>());
    // Read after the merging block has ended and its store has been replaced, but before any of
    // the 50,000 messages exist.
    const double before = residentMiB();
    {
        const auto store = ChatStore::instance();
        QList<Conversation> conversations;
        for (int i = 0; i < 50; ++i)
            conversations.append(conversationNo(i));
        store->replaceConversations(conversations);
        // Runs on across conversations so that ids stay unique in the whole store: conversation
        // c-3 holds m-3000 to m-3999.
        int n = 0;
        for (int c = 0; c < 50; ++c) {
            QList<ChatMessage> messages;
            for (int i = 0; i < 1000; ++i)
                messages.append(message(n++, i % 2 ? QStringLiteral("u-1") : QStringLiteral("u-2")));
            store->replaceMessages(conversations.at(c).id, messages);
        }
        ChatCubit::Options options;
        options.eventStream = &stream;
        ChatCubit cubit(QStringLiteral("u-1"), &repository, options);
        // Each conversation is opened once before the reading, so the figure includes whatever the
        // holder keeps for those it has shown.
        for (int c = 0; c < 50; ++c)
            cubit.select(conversations.at(c).id);
        // Has to stay inside the block: the store's contents and the holder must still be alive
        // when memory is read.
        const double after = residentMiB();
        std::printf(
            "memory: %.1f MiB before, %.1f MiB with 50 x 1000 messages: +%.1f MiB\n", before, after, after - before);
    }
    return 0;
}
