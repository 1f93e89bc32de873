// Decoding a page of 50 message-sized objects through the lenient readers (envelope, identifiers,
// texts, flags, instants, nested lists) against a bare QJsonDocument parse of the same bytes.
//   bench_json_decoding [iterations]
#include "core/api/api_envelope.h"
#include "core/api/http_client.h"
#include "core/api/json_read.h"
#include "core/models/chat_records.h"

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
    return QJsonDocument(QJsonObject{{QStringLiteral("content"), content}}).toJson(QJsonDocument::Compact);
}

ChatMessage messageFrom(const QJsonObject &object)
{
    static constexpr std::pair<const char *, MessagePriority> priorities[] = {{"STANDARD", MessagePriority::standard},
        {"IMPORTANT", MessagePriority::important}, {"URGENT", MessagePriority::urgent}};
    ChatMessage message;
    message.id = json::id(object, QLatin1String("id"));
    const QJsonObject author = json::object(object, QLatin1String("author"));
    message.author.id = json::id(author, QLatin1String("id"));
    message.author.name = json::text(author, QLatin1String("displayName"));
    message.author.avatarUrl = json::optionalText(author, QLatin1String("avatarUrl")).value_or(QString());
    message.text = json::text(object, QLatin1String("text"));
    // Formatting the time label for display is the chat repository's work; reading the instant is ours.
    if (const auto created = json::instant(object, QLatin1String("createdAt")))
        message.timeLabel = QString::number(created->time().hour());
    message.edited = json::flag(object, QLatin1String("edited"));
    message.pinned = json::flag(object, QLatin1String("pinned"));
    message.replyCount = int(json::integer(object, QLatin1String("replyCount")));
    message.priority
        = json::enumValue(json::text(object, QLatin1String("priority")), priorities, MessagePriority::standard);
    for (const QJsonObject &reaction : json::objects(json::list(object, QLatin1String("reactions"))))
        message.reactions.append(Reaction{json::text(reaction, QLatin1String("emoji")),
            int(json::integer(reaction, QLatin1String("count"))), json::flag(reaction, QLatin1String("mine"))});
    for (const QJsonObject &file : json::objects(json::list(object, QLatin1String("attachments")))) {
        MessageAttachment attachment;
        attachment.fileRef = json::text(file, QLatin1String("fileRef"));
        attachment.name = json::text(file, QLatin1String("name"));
        attachment.mime = json::optionalText(file, QLatin1String("mimeType"));
        attachment.sizeBytes = json::truncatedNumber(file, QLatin1String("size"));
        message.attachments.append(attachment);
    }
    return message;
}

double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;
    const QByteArray page = pageOfMessages();
    std::vector<double> bare, lenient;
    qsizetype sink = 0;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer clock;
        clock.start();
        sink += QJsonDocument::fromJson(page).object().size();
        bare.push_back(double(clock.nsecsElapsed()) / 1000.0);

        clock.start();
        const QList<QJsonObject> objects = envelopeList(decodeBody("application/json", page));
        QList<ChatMessage> messages;
        messages.reserve(objects.size());
        for (const QJsonObject &object : objects)
            messages.append(messageFrom(object));
        sink += messages.size();
        lenient.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }
    const double bareMedian = medianMicroseconds(bare);
    const double lenientMedian = medianMicroseconds(lenient);
    std::printf("page of 50 messages, %lld bytes, %d iterations\n", qlonglong(page.size()), iterations);
    std::printf("bare QJsonDocument parse   median %8.1f us\n", bareMedian);
    std::printf("parse + lenient decoding   median %8.1f us   (+%.0f%% over the bare parse)\n", lenientMedian,
        (lenientMedian / bareMedian - 1.0) * 100.0);
    return sink > 0 ? 0 : 1;
}
