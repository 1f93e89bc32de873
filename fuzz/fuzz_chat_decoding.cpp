// Feeds arbitrary bytes to the chat service's readers: messages alone and as a page (sorting,
// reply quotes), live message payloads, conversations, polls, reactions, threads, slash commands
// and their outcomes, drafts, custom emojis and the resynchronisation answer with its journal
// entries. None may crash.
#include "features/chat/data/chat_data_records.h"
#include "features/chat/data/chat_decoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();

    // Someone is known, so the directory path is taken too.
    const vesk::chat::ChatReader reader(
        [](const QString &id) -> std::optional<vesk::Person> {
            if (id.size() % 2)
                return std::nullopt;
            vesk::Person person;
            person.id = id;
            person.name = id.toUpper();
            return person;
        },
        QStringLiteral("me"));

    (void)reader.message(object);
    (void)reader.decodeMessage(object);
    (void)reader.conversation(object, {{QStringLiteral("c1"), 3}}, {{QStringLiteral("c1"), QStringLiteral("m1")}});
    (void)reader.sondage(object);
    (void)reader.reaction(object);
    (void)vesk::chat::auteursDe(object);
    (void)vesk::chat::membresDe(object);
    (void)vesk::chat::conversationCoupee(object);
    (void)vesk::ChatThread::fromJson(object);
    (void)vesk::SlashCommandOutcome::fromJson(object);
    (void)vesk::SlashCommand::fromJson(object);
    (void)vesk::ChatDraft::fromJson(object);
    (void)vesk::CustomEmoji::fromJson(object);
    (void)vesk::ReactionDetail::fromJson(object);
    (void)vesk::threadNotificationLevelFromWire(object.value(QLatin1String("notificationLevel")));
    (void)vesk::looksLikeSlashCommand(QString::fromUtf8(bytes));
    (void)vesk::chat::mimeDepuisNom(QString::fromUtf8(bytes));

    QList<QJsonObject> page;
    const QJsonArray entries
        = document.isArray() ? document.array() : object.value(QLatin1String("messages")).toArray();
    for (const QJsonValue &entry : entries) {
        if (entry.isObject())
            page.append(entry.toObject());
    }
    (void)reader.page(page);
    (void)reader.page(page, false);

    const vesk::SyncCursors cursors{{QStringLiteral("c1"), 7}, {QStringLiteral("c2"), 0}};
    (void)vesk::chat::syncDeltaFrom(object, cursors);
    return 0;
}
