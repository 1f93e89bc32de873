// Decoding a page of 50 message-sized objects through the lenient readers (envelope, identifiers,
// texts, flags, instants, nested lists) against a bare QJsonDocument parse of the same bytes; then
// a page of the chat service's messages through the chat reader (sorting, people, time labels,
// reply quotes) and into the chat store, against the bare parse of that page.
//   bench_json_decoding [iterations]
#include "core/api/api_envelope.h"
#include "core/api/http_client.h"
#include "core/api/json_read.h"
#include "core/api/json_time.h"
#include "core/models/chat_records.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/chat_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vesk;

namespace {

// The author's id is written as a number and the message's id as a string, so the page puts both
// forms through the id reader. Optional parts such as reactions and attachments are filled in on
// every message, which makes each one take the full decoding path.
QByteArray pageOfMessages()
{
    QJsonArray content;
    for (int i = 0; i < 50; ++i) {
        content.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("msg-%1-7f3a9c").arg(i)},
            {QStringLiteral("channelId"), QStringLiteral("chan-42")},
            {QStringLiteral("author"),
                QJsonObject{{QStringLiteral("id"), 1000 + i},
                    {QStringLiteral("displayName"), QStringLiteral("Ada Lovelace")},
                    {QStringLiteral("avatarUrl"), QStringLiteral("https://cdn.test/a/1000.png")}}},
            {QStringLiteral("text"),
                QStringLiteral("Here is the plan for tomorrow's review: we start with the budget, "
                               "then go through the open questions one by one. Message %1.")
                    .arg(i)},
            {QStringLiteral("createdAt"),
                QStringLiteral("2026-12-14T09:%1:12.345Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("edited"), i % 7 == 0},
            {QStringLiteral("pinned"), false},
            {QStringLiteral("priority"), QStringLiteral("standard")},
            {QStringLiteral("replyCount"), i % 3},
            {QStringLiteral("reactions"),
                QJsonArray{QJsonObject{{QStringLiteral("emoji"), QStringLiteral("👍")}, {QStringLiteral("count"), 3},
                    {QStringLiteral("mine"), true}}}},
            {QStringLiteral("attachments"),
                QJsonArray{QJsonObject{{QStringLiteral("fileRef"), QStringLiteral("f-%1").arg(i)},
                    {QStringLiteral("name"), QStringLiteral("notes.pdf")},
                    {QStringLiteral("mimeType"), QStringLiteral("application/pdf")}, {QStringLiteral("size"), 48213}}}},
        });
    }
    // The list sits under "content" and the text is compact, so neither parse spends time on
    // indentation.
    return QJsonDocument(QJsonObject{{QStringLiteral("content"), content}}).toJson(QJsonDocument::Compact);
}

// The answer of GET /channels/{id}/messages: 50 messages as the service writes them.
QByteArray pageOfServiceMessages()
{
    QJsonArray messages;
    for (int i = 0; i < 50; ++i) {
        // The minute falls as the index rises, from 09:59 for message 0 to 09:10 for message 49,
        // so the page runs from newest to oldest. Six authors take turns, and editedAt is an
        // explicit null except on every seventh message.
        QJsonObject message{
            {QStringLiteral("id"), QStringLiteral("msg-%1-7f3a9c").arg(i)},
            {QStringLiteral("channelId"), QStringLiteral("chan-42")},
            {QStringLiteral("authorId"), QStringLiteral("user-%1").arg(1000 + i % 6)},
            {QStringLiteral("body"),
                QStringLiteral("Here is the plan for tomorrow's review: we start with the budget, "
                               "then go through the open questions one by one. Message %1.")
                    .arg(i)},
            {QStringLiteral("createdAt"),
                QStringLiteral("2026-12-14T09:%1:12.345Z").arg(59 - i % 60, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("editedAt"),
                i % 7 == 0 ? QJsonValue(QStringLiteral("2026-12-14T10:00:00Z")) : QJsonValue()},
            {QStringLiteral("deliveryLevel"), i % 9 == 0 ? QStringLiteral("IMPORTANT") : QStringLiteral("STANDARD")},
            {QStringLiteral("messageType"), QStringLiteral("TEXT")},
            {QStringLiteral("replyCount"), i % 3},
            {QStringLiteral("attachments"),
                QJsonArray{QJsonObject{{QStringLiteral("fileRef"), QStringLiteral("f-%1").arg(i)},
                    {QStringLiteral("name"), QStringLiteral("notes.pdf")},
                    {QStringLiteral("mime"), QStringLiteral("application/pdf")},
                    {QStringLiteral("sizeBytes"), 48213}}}},
        };
        // Ten of the 50 messages are replies, each to the one just before it in the page: message
        // 4 quotes msg-3, message 9 quotes msg-8. The others lack the key altogether instead of
        // carrying a null.
        if (i % 5 == 4)
            message.insert(QStringLiteral("replyToId"), QStringLiteral("msg-%1-7f3a9c").arg(i - 1));
        messages.append(message);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("messages"), messages}}).toJson(QJsonDocument::Compact);
}

// Read as the repositories read a page: json::Fields over each object.
ChatMessage messageFrom(const QJsonObject &json)
{
    // A compile-time table, so it costs nothing to build for each message inside the timed span.
    static constexpr std::pair<const char *, MessagePriority> priorities[] = {{"STANDARD", MessagePriority::standard},
        {"IMPORTANT", MessagePriority::important}, {"URGENT", MessagePriority::urgent}};
    const json::Fields object(json);
    ChatMessage message;
    message.id = object.id(QLatin1String("id"));
    const json::Fields author = object.object(QLatin1String("author"));
    // This id arrives as a JSON number, yet it is read with the same call as the message's textual
    // id and stored as text.
    message.author.id = author.id(QLatin1String("id"));
    message.author.name = author.text(QLatin1String("displayName"));
    // A missing avatar becomes an empty string here, whereas the attachment's mime below stays
    // optional and keeps absence apart from empty text.
    message.author.avatarUrl = author.optionalText(QLatin1String("avatarUrl")).value_or(QString());
    message.text = object.text(QLatin1String("text"));
    // Formatting the time label for display is the chat repository's work; reading the instant is ours.
    if (const auto created = object.instantMSecs(QLatin1String("createdAt")))
        message.timeLabel = QString::number(json::localTimeOfDay(*created).hour());
    message.edited = object.flag(QLatin1String("edited"));
    message.pinned = object.flag(QLatin1String("pinned"));
    message.replyCount = int(object.integer(QLatin1String("replyCount")));
    message.priority = json::enumValue(object.text(QLatin1String("priority")), priorities, MessagePriority::standard);
    // The callback runs once for each object in the list, and the entries are appended in the
    // order they are visited.
    object.forEachObject(QLatin1String("reactions"), [&](const json::Fields &reaction) {
        message.reactions.append(Reaction{reaction.text(QLatin1String("emoji")),
            int(reaction.integer(QLatin1String("count"))), reaction.flag(QLatin1String("mine"))});
    });
    object.forEachObject(QLatin1String("attachments"), [&](const json::Fields &file) {
        MessageAttachment attachment;
        attachment.fileRef = file.text(QLatin1String("fileRef"));
        attachment.name = file.text(QLatin1String("name"));
        attachment.mime = file.optionalText(QLatin1String("mimeType"));
        attachment.sizeBytes = file.truncatedNumber(QLatin1String("size"));
        message.attachments.append(std::move(attachment));
    });
    return message;
}

// Takes its own copy because it sorts. The samples must not be empty, which the minimum of ten
// iterations ensures; for the default 2,000 it returns the 1,001st smallest.
double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Medians in microseconds. The decoded figure includes parsing, because the decoder starts from
// the raw bytes, so the difference between the two is the cost of the reading itself.
struct Figures {
    double bare = 0;
    double decoded = 0;
};

// Times the bare parse and the decoder in turn within each iteration, so a slow spell of the
// machine falls on both. The decoder takes the bytes and returns a count, which is added to the
// sink so that the work has a result in use and cannot be optimised away.
template<typename Decode>
Figures measure(const QByteArray &page, int iterations, Decode decode, qsizetype &sink)
{
    std::vector<double> bare, decoded;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Both pages have a single top-level key, so each bare parse adds 1.
        sink += QJsonDocument::fromJson(page).object().size();
        bare.push_back(double(clock.nsecsElapsed()) / 1000.0);
        // Restarting the clock keeps the storing of the previous sample out of the decoder's time.
        clock.start();
        sink += decode(page);
        decoded.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    return Figures{medianMicroseconds(bare), medianMicroseconds(decoded)};
}

void report(const char *what, const QByteArray &page, int iterations, const Figures &figures)
{
    std::printf("%s: %lld bytes, %d iterations\n", what, qlonglong(page.size()), iterations);
    std::printf("  bare QJsonDocument parse   median %8.1f us\n", figures.bare);
    // A bare parse of 200 us and a decoded figure of 300 us would print as 1.50x.
    std::printf("  parse + decoding           median %8.1f us   (%.2fx the bare parse)\n", figures.decoded,
        figures.decoded / figures.bare);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Fewer than ten iterations, or text that is not a number, becomes ten.
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    qsizetype sink = 0;

    const QByteArray page = pageOfMessages();
    const Figures lenient = measure(
        page, iterations,
        [](const QByteArray &bytes) {
            // Decoding the body and unwrapping the envelope belong to the timed work, so the ratio
            // covers the whole way from bytes to messages.
            const QList<QJsonObject> objects = envelopeList(decodeBody("application/json", bytes));
            QList<ChatMessage> messages;
            messages.reserve(objects.size());
            for (const QJsonObject &object : objects)
                messages.append(messageFrom(object));
            return messages.size();
        },
        sink);
    report("page of 50 messages through the lenient readers", page, iterations, lenient);

    // Six authors known to the directory, as after the page's one look-up.
    QHash<QString, Person> known;
    // Covers user-1000 to user-1005, exactly the authors the service page uses, so each author of
    // the page is found here.
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("user-%1").arg(1000 + i);
        known.insert(id, Person{id, QStringLiteral("Person %1").arg(i)});
    }
    // The look-up captures the table by reference, so the table has to outlive the reader. The
    // current user's id is user-1000, who is also one of the page's authors.
    const chat::ChatReader reader(
        [&known](const QString &id) -> std::optional<Person> {
            // An id outside the table gives no person rather than an empty one.
            const auto it = known.constFind(id);
            return it == known.cend() ? std::nullopt : std::optional<Person>(*it);
        },
        QStringLiteral("user-1000"));
    // A store of its own, not the shared instance, and it lasts through all iterations. The
    // conversation is added before any messages are put into it.
    ChatStore store;
    Conversation conversation;
    conversation.id = QStringLiteral("chan-42");
    store.add(conversation);
    const QByteArray servicePage = pageOfServiceMessages();
    // The same conversation is refilled each time: the first iteration merges into an empty one,
    // the later ones into one that already has messages, and the median reflects the latter.
    const Figures merged = measure(
        servicePage, iterations,
        [&](const QByteArray &bytes) {
            const QJsonObject answer = envelopeObject(decodeBody("application/json", bytes));
            const QList<ChatMessage> messages
                = reader.page(json::objects(json::list(answer, QLatin1StringView("messages"))));
            store.replaceMessages(conversation.id, messages);
            // Counts what the store gives back, not what was decoded, so reading the messages out
            // again is part of the time.
            return store.messagesOf(conversation.id).size();
        },
        sink);
    report("page of 50 service messages decoded and merged into the chat store", servicePage, iterations, merged);
    // Using the sum in the exit code makes the results observable; a total of zero would mean
    // nothing was read and ends in failure.
    return sink > 0 ? 0 : 1;
}
