// The chat repository against the stand-in over real sockets: each operation's request and the
// decoding of its answer, the failures each one absorbs, identifiers as one encoded segment, the
// resynchronisation in batches, link previews and the attachment cache.
#include "../app/container_rig.h"
#include "await.h"
#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/auth/session.h"
#include "features/chat/data/chat_decoding.h"
#include "features/chat/data/link_preview_repository.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/chat/presentation/media/chat_image_loader.h"
#include "features/chat/presentation/media/chat_image_provider.h"
#include "features/common/data/directory_cache.h"
#include "features/common/data/directory_repository.h"
#include "standin_service.h"
#include "test_main.h"
#include "tokens.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickImageResponse>
#include <QSignalSpy>
#include <functional>

using namespace vesk;
using namespace vesk::standin;
using vesk::test::await;
using vesk::test::awaitFailure;

// JSON written as tokens in the source (stringised), so that every tool reading this file sees
// ordinary literals.
#define JSONTEXT(...) #__VA_ARGS__

namespace {

// Parses one JSON object. QJsonDocument gives an empty object when the text doesn't parse or holds
// another type, so a typo in a literal raises nothing here: the test simply runs against {}.
QJsonObject J(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Parses any JSON value, scalars included, by wrapping the text in brackets and taking the first
// element. "null" becomes [null] and yields a Null value, which the request table uses to mean "no
// body"; text that doesn't parse yields Undefined, for which isNull() is false.
QJsonValue V(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// People known to the directory: u1 "Ada", u2 "Bo"; counts the look-ups.
class FakeDirectory final : public DirectoryRepository {
public:
    // One entry per call of resolve, in call order. Tests read its size to prove that the
    // identifiers of a whole page go out in a single look-up, and its content to see who was asked
    // for.
    QList<QStringList> asked;
    // Finishes without suspending. An identifier it doesn't know is left out of the answer rather
    // than returned with an empty name, which is how "nobody", "zz" and "u9" come to be unknown
    // authors.
    QCoro::Task<QHash<QString, Person>> resolve(QStringList ids) override
    {
        asked.append(ids);
        QHash<QString, Person> found;
        for (const QString &id : ids) {
            // Ada has an avatar, an address and the presence Available. The "known author" row
            // needs all three to show which of them reach a decoded author and which don't.
            if (id == QLatin1String("u1"))
                found.insert(id,
                    Person{id, QStringLiteral("Ada"), {}, PresenceStatus::Available, false,
                        QStringLiteral("https://a/p.png"), QStringLiteral("ada@x.test")});
            // Neither of these two has a mail address or an avatar. "me" resolves as well, so the
            // signed-in member can have a name in read-by lists.
            if (id == QLatin1String("u2") || id == QLatin1String("me"))
                found.insert(id, Person{id, id == QLatin1String("me") ? QStringLiteral("Me") : QStringLiteral("Bo")});
        }
        co_return found;
    }
    QCoro::Task<QList<Person>> search(QString, int) override { co_return QList<Person>(); }
};

// Prefix of the route patterns. The expected raw paths in the tests spell the prefix out again, so
// a wrong value here shows up as a mismatch instead of changing both sides together.
const QString kApi = QStringLiteral("/api/v1");

// Turns a task of any result type into a Task<>, so that operations returning messages, flags or
// optionals fit the one function type of the request table. The task is taken by value and so
// lives in this coroutine's frame until it is done; a failure it throws passes through the
// co_await.
template<typename T>
QCoro::Task<> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

// QTest::addColumn and QFETCH carry their values through Qt's metatype system, so the custom
// column types are declared here. The macro specialises a Qt template and therefore has to stand
// at global scope, outside the anonymous namespace and the class.
Q_DECLARE_METATYPE(std::function<bool(const vesk::ChatMessage &)>)
Q_DECLARE_METATYPE(std::function<bool(const vesk::Conversation &)>)
Q_DECLARE_METATYPE(std::function<QCoro::Task<>(vesk::RemoteChatRepository &)>)
Q_DECLARE_METATYPE(vesk::AttendeeRights)
Q_DECLARE_METATYPE(vesk::MessageAttachment)

class TestChatRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> service;
    // This member and the ones below are listed in order of dependence: the client is built on the
    // session, the directory cache on the fake directory, and the repository on client, session
    // and cache. They are linked by plain references and pointers, so whatever a later one uses
    // has to outlive it.
    std::unique_ptr<Session> session;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<FakeDirectory> people;
    std::unique_ptr<DirectoryCache> directory;
    std::unique_ptr<RemoteChatRepository> repository;

    // Every method and path answers {} unless a test routes it otherwise.
    void answerEverything(const QJsonObject &answer = {})
    {
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            service->routeJson(method, kApi + QStringLiteral("/*"), answer);
    }

    // Returns a copy of the newest recorded request. With none recorded it returns a default
    // Request, so a test in which nothing was sent fails on a comparison instead of reading past
    // an empty list.
    Request lastRequest() const
    {
        const QList<Request> all = service->requests();
        return all.isEmpty() ? Request() : all.last();
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. Every row
    // therefore starts with an empty request log, empty caches and "me" signed in, and the tests
    // can compare absolute request counts.
    void init()
    {
        service = std::make_unique<StandInService>();
        QVERIFY(service->start());
        session = std::make_unique<Session>();
        QVERIFY(session->open(test::memberToken(QStringLiteral("me"))));
        // The base address is read after start() has succeeded, and the session is already open,
        // so requests made through this client can carry the member's token.
        client = std::make_unique<ApiClient>(AppConfig(service->apiBaseUrl().toString()), session.get());
        people = std::make_unique<FakeDirectory>();
        directory = std::make_unique<DirectoryCache>(*people);
        Session *s = session.get();
        // The member is passed as a function, not as a string, so the same repository follows the
        // session: after session->close() nobody is "me". The last argument, 1000, is the
        // attachment cache's limit in bytes, which cachesAttachmentsWithinABound counts on.
        repository = std::make_unique<RemoteChatRepository>(
            *client, [s] { return s->userId(); }, directory.get(), nullptr, 1000);
    }

    // Tears down in the reverse order of init, users before what they use: the repository goes
    // before the cache, client and session it was given, and the service goes last. Resetting in
    // another order would leave a dangling reference for a moment.
    void cleanup()
    {
        repository.reset();
        directory.reset();
        people.reset();
        client.reset();
        session.reset();
        service.reset();
    }

    // ---- Message decoding ---------------------------------------------------------------

    void decodesMessages_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<std::function<bool(const ChatMessage &)>>("check");
        // Ties a name and a JSON text to a predicate. A failing row reports just its name and a
        // false check, so a predicate joining several conditions won't say which one broke.
        const auto row = [](const char *name, const char *json, std::function<bool(const ChatMessage &)> check) {
            QTest::newRow(name) << J(json) << check;
        };
        row("no body", JSONTEXT({"id" : "m1"}), [](const ChatMessage &m) { return m.text.isEmpty() && m.id == "m1"; });
        row("body of another type", JSONTEXT({"id" : "m1", "body" : 42}),
            [](const ChatMessage &m) { return m.text.isEmpty(); });
        // Identifiers may arrive as numbers and are turned into text: 17 becomes "17". The same
        // holds for authors, file references and thread roots in the rows further down.
        row("numeric id", JSONTEXT({"id" : 17}), [](const ChatMessage &m) { return m.id == "17"; });
        // A message of a page is decoded even when it has no identifier. liveIdentifierRules shows
        // the stricter rule for single messages.
        row("no id", JSONTEXT({"body" : "x"}), [](const ChatMessage &m) { return m.id.isEmpty() && m.text == "x"; });
        // "edited" follows from whether editedAt holds a value, so an explicit null counts the
        // same as a missing key.
        row("editedAt null", JSONTEXT({"editedAt" : null}), [](const ChatMessage &m) { return !m.edited; });
        row("editedAt set", JSONTEXT({"editedAt" : "2026-01-01T00:00:00Z"}),
            [](const ChatMessage &m) { return m.edited; });
        // The delivery level is matched without regard to case. An unknown word or a value of
        // another type falls back to standard instead of rejecting the message.
        row("urgent lower case", JSONTEXT({"deliveryLevel" : "urgent"}),
            [](const ChatMessage &m) { return m.priority == MessagePriority::urgent; });
        row("unknown priority", JSONTEXT({"deliveryLevel" : "SHOUTING"}),
            [](const ChatMessage &m) { return m.priority == MessagePriority::standard; });
        row("priority of another type", JSONTEXT({"deliveryLevel" : 3}),
            [](const ChatMessage &m) { return m.priority == MessagePriority::standard; });
        // The target is an identifier that is looked up in the directory, so this row depends on
        // the test body having loaded u2 beforehand.
        row("system event with known target",
            JSONTEXT({"messageType" : "SYSTEM_MEMBER_BANNED", "metadata" : {"target" : "u2"}}),
            [](const ChatMessage &m) {
                return m.systemEvent && m.systemEvent->messageType == "SYSTEM_MEMBER_BANNED"
                    && m.systemEvent->targetName == QStringLiteral("Bo");
            });
        // The name is present but empty here, because a target was given and the directory doesn't
        // know it. Comparing the optional with QString() keeps this apart from the next row, where
        // metadata is no object and there is no target name at all.
        row("system event with unknown target",
            JSONTEXT({"messageType" : "SYSTEM_MOD_PROMOTED", "metadata" : {"target" : "zz"}}),
            [](const ChatMessage &m) { return m.systemEvent && m.systemEvent->targetName == QString(); });
        row("system event without target", JSONTEXT({"messageType" : "SYSTEM_X", "metadata" : "nope"}),
            [](const ChatMessage &m) { return m.systemEvent && !m.systemEvent->targetName; });
        row("ordinary type", JSONTEXT({"messageType" : "TEXT"}), [](const ChatMessage &m) { return !m.systemEvent; });
        // Of five entries two survive: the one with an empty fileRef and the two that aren't
        // objects are dropped, without costing the rest of the list.
        row("attachments", JSONTEXT({
            "attachments" : [
                {"fileRef" : "", "name" : "gone"},
                {"fileRef" : "f1", "name" : "a.png", "mime" : "image/png", "sizeBytes" : 12.7},
                {"fileRef" : "f2", "name" : "b", "mime" : "Image/png", "sizeBytes" : "12"}, 3, "x"
            ]
        }),
            [](const ChatMessage &m) {
                // 12.7 is cut to 12, while a size sent as text counts as no size. The second
                // attachment has the type "Image/png" with a capital and a name without extension,
                // and ends up as a plain file. The type received isn't kept on the attachment,
                // hence the check that mime is empty.
                return m.attachments.size() == 2 && m.attachments[0].kind == MessageAttachmentKind::image
                    && m.attachments[0].sizeBytes == 12 && m.attachments[1].kind == MessageAttachmentKind::file
                    && !m.attachments[1].sizeBytes && !m.attachments[0].mime;
            });
        row("attachments not a list", JSONTEXT({"attachments" : {"fileRef" : "f"}}),
            [](const ChatMessage &m) { return m.attachments.isEmpty(); });
        // Ownership comes from comparing authorId with the member identifier given to the reader,
        // "me" in this test.
        row("my own message", JSONTEXT({"authorId" : "me"}), [](const ChatMessage &m) { return m.author.isMe; });
        // The directory says Ada is Available and has a picture, yet the decoded author is Offline
        // with no avatar. Name and address are what a message takes over from the directory entry.
        row("known author keeps name and mail, no avatar", JSONTEXT({"authorId" : "u1"}), [](const ChatMessage &m) {
            return m.author.name == "Ada" && m.author.email == "ada@x.test" && m.author.avatarUrl.isEmpty()
                && !m.author.isMe && m.author.presence == PresenceStatus::Offline;
        });
        // An author the directory can't resolve keeps the identifier and has an empty name, so the
        // message itself isn't lost.
        row("unknown author", JSONTEXT({"authorId" : "nobody"}),
            [](const ChatMessage &m) { return m.author.id == "nobody" && m.author.name.isEmpty(); });
        // The forwarding label is the source author's name from the directory, not the identifier
        // sent in metadata.
        row("forwarded", JSONTEXT({"metadata" : {"forwardedFrom" : {"sourceAuthorId" : "u1"}}}),
            [](const ChatMessage &m) { return m.forwardedFrom == QStringLiteral("Ada"); });
        // Fractions are cut towards zero, so -3.5 becomes -3 and not -4. Negative sizes pass
        // through as they are.
        row("numeric author and attachment identifiers",
            JSONTEXT({"authorId" : 42, "attachments" : [ {"fileRef" : 7, "name" : 8, "sizeBytes" : -3.5} ]}),
            [](const ChatMessage &m) {
                return m.author.id == "42" && m.attachments.size() == 1 && m.attachments[0].fileRef == "7"
                    && m.attachments[0].name == "8" && m.attachments[0].sizeBytes == -3;
            });
        row("forwarded source of another type", JSONTEXT({"metadata" : {"forwardedFrom" : "u1"}}),
            [](const ChatMessage &m) { return !m.forwardedFrom; });
        // An empty root counts as none. Otherwise a normal message would look like a reply in a
        // thread without identifier.
        row("empty thread root", JSONTEXT({"threadRootId" : ""}), [](const ChatMessage &m) { return !m.threadRootId; });
        row("numeric thread root", JSONTEXT({"threadRootId" : 5}),
            [](const ChatMessage &m) { return m.threadRootId == QStringLiteral("5"); });
        row("thread fields", JSONTEXT({"threadRootId" : "r1", "replyCount" : 3.9}),
            [](const ChatMessage &m) { return m.threadRootId == QStringLiteral("r1") && m.replyCount == 3; });
        // Numbers are not read out of text: "3" gives 0 replies, although the identifier rules do
        // accept either type.
        row("replyCount as text", JSONTEXT({"replyCount" : "3"}),
            [](const ChatMessage &m) { return m.replyCount == 0; });
        // A date that can't be read leaves the label empty. The message is still decoded, since
        // the test body insists on getting one message back.
        row("createdAt unparsable", JSONTEXT({"createdAt" : "yesterday"}),
            [](const ChatMessage &m) { return m.timeLabel.isEmpty(); });
        row("createdAt of another type", JSONTEXT({"createdAt" : 12345}),
            [](const ChatMessage &m) { return m.timeLabel.isEmpty(); });
    }

    // Feeds one JSON object through ChatReader as a page of a single entry and lets the row's
    // predicate judge the result. The size check comes first: it proves that odd fields never make
    // the reader drop the message, and it guards the call of first().
    void decodesMessages()
    {
        QFETCH(QJsonObject, json);
        QFETCH(std::function<bool(const ChatMessage &)>, check);
        // The reader's look-up function is synchronous and reads what the cache already holds, so
        // the people must be loaded before decoding starts. Without this line the rows expecting
        // "Ada" or "Bo" would see empty names.
        await(directory->ensure({QStringLiteral("u1"), QStringLiteral("u2")}));
        const QList<ChatMessage> page
            = chat::ChatReader([&](const QString &id) { return (*directory)[id]; }, QStringLiteral("me")).page({json});
        QCOMPARE(page.size(), 1);
        QVERIFY(check(page.first()));
    }

    // Rules for a single message decoded on its own. messageId wins over id, and null in messageId
    // counts as absent and falls back to id. A messageId of the wrong type refuses the message
    // even though id is usable, and an empty identifier refuses it too. Numbers are thus not
    // accepted here, unlike in pages.
    void liveIdentifierRules()
    {
        const std::optional<ChatMessage> byMessageId
            = repository->decodeMessage(J(JSONTEXT({"messageId" : "m1", "id" : "x"})));
        QVERIFY(byMessageId);
        QCOMPARE(byMessageId->id, QStringLiteral("m1"));
        QVERIFY(!repository->decodeMessage(J(JSONTEXT({"id" : ""}))));
        QVERIFY(!repository->decodeMessage(J(JSONTEXT({"messageId" : 5, "id" : "x"}))));
        QCOMPARE(repository->decodeMessage(J(JSONTEXT({"messageId" : null, "id" : "x"})))->id, QStringLiteral("x"));
    }

    void timeLabelsAndFileTypes()
    {
        // Times without a zone are local, so the labels don't depend on the time zone of the
        // machine running the test. The three cases cover the twelve-hour clock's edges: 00:05 is
        // 12:05 AM, noon is 12:00 PM and 15:07 is 3:07 PM.
        const QDateTime afternoon(QDate(2026, 3, 1), QTime(15, 7));
        QCOMPARE(chat::timeLabel(afternoon), QStringLiteral("3:07 PM"));
        QCOMPARE(chat::timeLabel(QDateTime(QDate(2026, 3, 1), QTime(0, 5))), QStringLiteral("12:05 AM"));
        QCOMPARE(chat::timeLabel(QDateTime(QDate(2026, 3, 1), QTime(12, 0))), QStringLiteral("12:00 PM"));
        // Ties the label to Qt's short time format for an explicitly named US English locale, not
        // to the locale of the machine.
        QCOMPARE(chat::timeLabel(afternoon),
            QLocale(QLocale::English, QLocale::UnitedStates).toString(afternoon.time(), QLocale::ShortFormat));
        // The type depends on what follows the last dot, in any case: "R.PDF" is a PDF, while
        // "a.tar.gz" is judged by "gz", which has no entry. A name without a dot, or ending in
        // one, yields no type.
        QCOMPARE(chat::mimeDepuisNom(QStringLiteral("R.PDF")), QStringLiteral("application/pdf"));
        QCOMPARE(chat::mimeDepuisNom(QStringLiteral("a.tar.gz")), std::nullopt);
        QCOMPARE(chat::mimeDepuisNom(QStringLiteral("README")), std::nullopt);
        QCOMPARE(chat::mimeDepuisNom(QStringLiteral("a.")), std::nullopt);
        QCOMPARE(chat::mimeDepuisNom(QStringLiteral("x.docx")),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"));
    }

    // ---- Messages -----------------------------------------------------------------------

    void fetchesAPageOldestFirstWithQuotes()
    {
        // The answer is deliberately awkward: newest first, with a quote standing before the
        // message it quotes, a quote of a message that isn't on the page, an entry that is no
        // object and a message without a date.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/messages"), J(JSONTEXT({
            "messages" : [
                {
                    "id" : "m3",
                    "authorId" : "u2",
                    "body" : "third",
                    "createdAt" : "2026-12-14T10:02:00Z",
                    "replyToId" : "m1"
                },
                {"id" : "m1", "authorId" : "u1", "body" : "first", "createdAt" : "2026-12-14T10:00:00Z"}, {
                    "id" : "m2",
                    "authorId" : "u1",
                    "body" : "second",
                    "createdAt" : "2026-12-14T10:01:00Z",
                    "replyToId" : "gone"
                },
                "not an object", {"id" : "m0", "authorId" : "u9", "body" : "undated"}
            ]
        })));
        const QList<ChatMessage> page = await(repository->fetchMessages(QStringLiteral("c1")));
        // Five entries give four messages, as the plain string is skipped. Sorted by date they run
        // m0, m1, m2, m3: the undated m0 comes first, ahead of 10:00, 10:01 and 10:02.
        QCOMPARE(page.size(), 4);
        QCOMPARE(page[0].id, QStringLiteral("m0"));
        QCOMPARE(page[1].id, QStringLiteral("m1"));
        QCOMPARE(page[3].id, QStringLiteral("m3"));
        QVERIFY(page[3].replyTo);
        // The quote is built from the page itself: m3 names m1, so it takes over m1's author name
        // and text. m3 arrived before m1, so quotes can't be filled in while walking the answer
        // once in its order.
        QCOMPARE(page[3].replyTo->messageId, QStringLiteral("m1"));
        QCOMPARE(page[3].replyTo->authorName, QStringLiteral("Ada"));
        QCOMPARE(page[3].replyTo->text, QStringLiteral("first"));
        // m2 quotes "gone", which isn't on the page. It is shown without a quote, and no extra
        // request is made for the missing message.
        QVERIFY(!page[2].replyTo);
        QCOMPARE(page[3].author.name, QStringLiteral("Bo"));
        // One look-up for all the authors of the page.
        QCOMPARE(people->asked.size(), 1);
        // Compared as sets, since the order in which the authors are asked for isn't promised. The
        // unknown u9 has to be among them: whether someone is unknown is the directory's answer to
        // give.
        QCOMPARE(QSet<QString>(people->asked[0].begin(), people->asked[0].end()),
            (QSet<QString>{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u9")}));

        const Request request = lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.rawPath, QByteArray("/api/v1/channels/c1/messages"));
        // No limit was passed by the test, so 50 is the page size the repository uses by default.
        QCOMPARE(request.query.toString(), QStringLiteral("limit=50"));
        QVERIFY(request.header("authorization").startsWith("Bearer "));
        QCOMPARE(request.header("x-request-id").size(), 32);

        // An object without a "messages" list is a malformed answer, not an empty page. Treating
        // it as empty would make a conversation look as if it had no history.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/messages"), J(JSONTEXT({"items" : []})));
        const auto failure = awaitFailure<ApiFailure>(repository->fetchMessages(QStringLiteral("c1")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), ApiFailureKind::malformed);
    }

    void sendsMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<MessageAttachment>>("attachments");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QJsonObject>("body");
        // This attachment has a type of its own, "image/x-own". The expected request carries
        // "image/png" instead, which shows that the type sent is derived from the name and not
        // taken from the attachment.
        MessageAttachment png{QStringLiteral("f1"), QStringLiteral("a.png")};
        png.sizeBytes = 10;
        png.mime = QStringLiteral("image/x-own");
        const MessageAttachment pdf{QStringLiteral("f2"), QStringLiteral("b.pdf")};
        const MessageAttachment md{QStringLiteral("f3"), QStringLiteral("notes.md")};
        QTest::newRow("plain") << QStringLiteral("hi") << QList<MessageAttachment>() << 0 << QString()
                               << J(JSONTEXT({"body" : "hi"}));
        // With blank text the body becomes the attachment names joined by a comma and a space:
        // "a.png, b.pdf". The second attachment has no size, so its sizeBytes key is left out
        // rather than sent as 0.
        QTest::newRow("blank text, attachments named")
            << QStringLiteral("  ") << QList<MessageAttachment>{png, pdf} << 0 << QString() << J(JSONTEXT({
                   "body" : "a.png, b.pdf",
                   "attachments" : [
                       {"fileRef" : "f1", "name" : "a.png", "sizeBytes" : 10, "mime" : "image/png"},
                       {"fileRef" : "f2", "name" : "b.pdf", "mime" : "application/pdf"}
                   ]
               }));
        // No type is known for "md", so the mime key is missing altogether instead of being empty
        // or a general type.
        QTest::newRow("unknown type has no mime")
            << QStringLiteral("see") << QList<MessageAttachment>{md} << 0 << QString()
            << J(JSONTEXT({"body" : "see", "attachments" : [ {"fileRef" : "f3", "name" : "notes.md"} ]}));
        // The number is the MessagePriority value. Standard, 0, leaves deliveryLevel out as the
        // first rows show; 1 and 2 are sent as IMPORTANT and URGENT.
        QTest::newRow("important") << QStringLiteral("x") << QList<MessageAttachment>() << 1 << QString()
                                   << J(JSONTEXT({"body" : "x", "deliveryLevel" : "IMPORTANT"}));
        QTest::newRow("urgent reply") << QStringLiteral("x") << QList<MessageAttachment>() << 2 << QStringLiteral("m1")
                                      << J(JSONTEXT({"body" : "x", "deliveryLevel" : "URGENT", "replyToId" : "m1"}));
        // QString("") is empty but not null, and the test body tells the two apart: null means no
        // quote, empty means a quote whose message has no identifier. The second must still send
        // no replyToId.
        QTest::newRow("quote without id")
            << QStringLiteral("x") << QList<MessageAttachment>() << 0 << QString("") << J(JSONTEXT({"body" : "x"}));
    }

    // Sends one message, then checks three things: the request, the message built from the answer,
    // and whether the quote is attached to it.
    void sendsMessages()
    {
        QFETCH(QString, text);
        QFETCH(QList<MessageAttachment>, attachments);
        QFETCH(int, priority);
        QFETCH(QString, quoted);
        QFETCH(QJsonObject, body);
        service->route("POST", kApi + QStringLiteral("/channels/:id/messages"), [](const Request &request) {
            QJsonObject answer = request.json().toObject();
            answer.insert(QStringLiteral("id"), QStringLiteral("s1"));
            answer.insert(QStringLiteral("authorId"), QStringLiteral("me"));
            return Reply::json(answer, 201);
        });
        const MessageQuote quote{quoted, QStringLiteral("Ada"), QStringLiteral("9:00 AM"), QStringLiteral("q")};
        // "c/1" has to show up as the single path segment c%2F1. "client-7" is the caller's own
        // key and travels in the Idempotency-Key header, not in the body.
        const ChatMessage sent = await(repository->sendMessage(QStringLiteral("c/1"), QStringLiteral("client-7"),
            quoted.isNull() ? std::nullopt : std::optional<MessageQuote>(quote), text, attachments,
            MessagePriority(priority)));
        const Request request = lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.rawPath, QByteArray("/api/v1/channels/c%2F1/messages"));
        QCOMPARE(request.header("idempotency-key"), QByteArray("client-7"));
        // Whole objects are compared, so a key too many fails just like a missing one. This is
        // what proves that standard priority, unknown types and empty quotes send nothing.
        QCOMPARE(request.json().toObject(), body);
        QCOMPARE(sent.id, QStringLiteral("s1"));
        QVERIFY(sent.author.isMe);
        // The quote comes back only when the answer names the quoted message.
        QCOMPARE(sent.replyTo.has_value(), !quoted.isEmpty());
    }

    // One row per operation: the call, the HTTP method, the raw path and the JSON body it has to
    // produce. Adding an operation means adding a row here; the body below then applies the shared
    // checks to it.
    void operationsSendTheirRequests_data()
    {
        QTest::addColumn<std::function<QCoro::Task<>(RemoteChatRepository &)>>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonValue>("body");
        using Call = std::function<QCoro::Task<>(RemoteChatRepository &)>;
        // Leaving out the last argument gives "null", which stands for a request without any body.
        // That differs from "{}", where an empty JSON object has to be sent.
        const auto row = [](const char *name, Call call, QByteArray method, QByteArray path,
                             const char *body = "null") { QTest::newRow(name) << call << method << path << V(body); };
        // Given in UTC with 5 milliseconds, so that the expected text ends in ".005Z": it checks
        // the zero padding of the fraction as well as the zone mark.
        const QDateTime at(QDate(2026, 12, 24), QTime(8, 30, 0, 5), Qt::UTC);
        // The last segment is the signed-in member, which the repository takes from the session.
        // The caller names just the conversation.
        row(
            "leave", [](RemoteChatRepository &r) { return discard(r.leaveConversation("c1")); }, "DELETE",
            "/api/v1/channels/c1/members/me");
        row(
            "mute", [](RemoteChatRepository &r) { return discard(r.setConversationMuted("c1", true)); }, "PATCH",
            "/api/v1/channels/c1/members/me", JSONTEXT({"notificationMode" : "NONE"}));
        // Unmuting also sends mutedUntil as an explicit null. A conversation with mode ALL still
        // counts as muted while mutedUntil lies ahead, as the decoding rows further down show, so
        // changing the mode alone could leave it silent.
        row(
            "unmute", [](RemoteChatRepository &r) { return discard(r.setConversationMuted("c1", false)); }, "PATCH",
            "/api/v1/channels/c1/members/me", JSONTEXT({"notificationMode" : "ALL", "mutedUntil" : null}));
        // Uses the same endpoint as muting but sends just the one key, so marking a favorite
        // doesn't touch the notification mode.
        row(
            "favorite", [](RemoteChatRepository &r) { return discard(r.setConversationFavorite("c1", true)); }, "PATCH",
            "/api/v1/channels/c1/members/me", JSONTEXT({"favorite" : true}));
        row(
            "mark read", [](RemoteChatRepository &r) { return discard(r.markRead("c1", "m9")); }, "PUT",
            "/api/v1/channels/c1/read-cursor", JSONTEXT({"lastReadMessageId" : "m9"}));
        // The body is the same as for marking read; method and path make the difference.
        row(
            "mark unread", [](RemoteChatRepository &r) { return discard(r.markUnread("c1", "m9")); }, "POST",
            "/api/v1/channels/c1/mark-unread", JSONTEXT({"lastReadMessageId" : "m9"}));
        // A name of blanks is treated as no name and the key is left out.
        row(
            "group channel, blank name",
            [](RemoteChatRepository &r) {
                return discard(r.createChannel(ConversationKind::Group, {"u1", "u2"}, QString("  ")));
            },
            "POST", "/api/v1/channels", JSONTEXT({"type" : "GROUP_DM", "memberUserIds" : [ "u1", "u2" ]}));
        // "Ada" is passed as a name but must not be sent: a one-to-one conversation drops it
        // whatever the caller gives.
        row(
            "one-to-one never named",
            [](RemoteChatRepository &r) {
                return discard(r.createChannel(ConversationKind::OneToOne, {"u1"}, QString("Ada")));
            },
            "POST", "/api/v1/channels", JSONTEXT({"type" : "DIRECT", "memberUserIds" : ["u1"]}));
        // The name is trimmed before it is sent. An empty member list goes out as [], not as a
        // missing key.
        row(
            "meeting named",
            [](RemoteChatRepository &r) {
                return discard(r.createChannel(ConversationKind::Meeting, {}, QString(" Stand-up ")));
            },
            "POST", "/api/v1/channels", JSONTEXT({"type" : "EVENT", "name" : "Stand-up", "memberUserIds" : []}));
        // The comment keeps its outer blanks, in contrast to the channel name above.
        row(
            "forward", [](RemoteChatRepository &r) { return discard(r.forwardMessage("m1", "c2", " fyi ")); }, "POST",
            "/api/v1/messages/m1/forward",
            JSONTEXT({"targetChannelId" : "c2", "comment" : " fyi ", "includeAttachments" : true}));
        row(
            "edit", [](RemoteChatRepository &r) { return discard(r.editMessage("m1", "new")); }, "PATCH",
            "/api/v1/messages/m1", JSONTEXT({"body" : "new"}));
        row(
            "delete", [](RemoteChatRepository &r) { return discard(r.deleteMessage("m1")); }, "DELETE",
            "/api/v1/messages/m1");
        row(
            "react", [](RemoteChatRepository &r) { return discard(r.addReaction("m1", "👍")); }, "POST",
            "/api/v1/messages/m1/reactions", JSONTEXT({"emoji" : "👍"}));
        // The emoji is a path segment here, so its UTF-8 bytes are percent-encoded, F0 9F 91 8D
        // for the thumbs-up. "+", ":" and "/" are encoded too; a bare slash would split the
        // segment in two.
        row(
            "unreact encodes the emoji",
            [](RemoteChatRepository &r) { return discard(r.removeReaction("m1", "👍+:/")); }, "DELETE",
            "/api/v1/messages/m1/reactions/%F0%9F%91%8D%2B%3A%2F");
        // Operations that POST without anything to say send an empty object. The matching DELETE
        // below sends no body at all.
        row(
            "pin", [](RemoteChatRepository &r) { return discard(r.pinMessage("m1")); }, "POST",
            "/api/v1/messages/m1/pin", "{}");
        row(
            "unpin", [](RemoteChatRepository &r) { return discard(r.unpinMessage("m1")); }, "DELETE",
            "/api/v1/messages/m1/pin");
        row(
            "hide pin", [](RemoteChatRepository &r) { return discard(r.hidePinForSelf("m1")); }, "DELETE",
            "/api/v1/messages/m1/pin/self");
        row(
            "save", [](RemoteChatRepository &r) { return discard(r.saveMessage("m1")); }, "POST",
            "/api/v1/messages/m1/bookmark", "{}");
        row(
            "unsave", [](RemoteChatRepository &r) { return discard(r.unsaveMessage("m1")); }, "DELETE",
            "/api/v1/messages/m1/bookmark");
        row(
            "remind", [at](RemoteChatRepository &r) { return discard(r.setReminder("c1", "m1", at)); }, "POST",
            "/api/v1/channels/c1/messages/m1/reminder", JSONTEXT({"remindAt" : "2026-12-24T08:30:00.005Z"}));
        row(
            "forget reminder", [](RemoteChatRepository &r) { return discard(r.clearReminder("c1", "m1")); }, "DELETE",
            "/api/v1/channels/c1/messages/m1/reminder");
        // The tag of this row matters: the test body looks for the word "reply" in it to decide
        // that an idempotency key has to be present. Here that key is "k1", and it must not show
        // up in the JSON body.
        row(
            "thread reply", [](RemoteChatRepository &r) { return discard(r.replyInThread("c1", "r1", "k1", "yes")); },
            "POST", "/api/v1/channels/c1/messages/r1/thread/messages", JSONTEXT({"body" : "yes"}));
        row(
            "rename thread", [](RemoteChatRepository &r) { return discard(r.renameThread("c1", "r1", "Plan")); }, "PUT",
            "/api/v1/channels/c1/threads/r1", JSONTEXT({"name" : "Plan"}));
        // The level goes out as a number, and "none" is 3. readsThreadsPollsAndDrafts covers the
        // way back, where 2 is read as mentions.
        row(
            "thread level",
            [](RemoteChatRepository &r) {
                return discard(r.setThreadNotification("c1", "r1", ThreadNotificationLevel::none));
            },
            "POST", "/api/v1/channels/c1/threads/r1/notify", JSONTEXT({"level" : 3}));
        // The two flags aren't passed by the call, yet both are sent, as false.
        row(
            "create poll",
            [](RemoteChatRepository &r) {
                return discard(r.createPoll("c1", "Lunch?", {"Yes", "No"}));
            },
            "POST", "/api/v1/channels/c1/polls",
            JSONTEXT({"question" : "Lunch?", "options" : [ "Yes", "No" ], "multiChoice" : false, "anonymous" : false}));
        row(
            "vote", [](RemoteChatRepository &r) { return discard(r.votePoll("p1", {"o1"})); }, "POST",
            "/api/v1/polls/p1/vote", JSONTEXT({"optionIds" : ["o1"]}));
        row(
            "unvote", [](RemoteChatRepository &r) { return discard(r.unvotePoll("p1")); }, "DELETE",
            "/api/v1/polls/p1/vote");
        row(
            "close poll", [](RemoteChatRepository &r) { return discard(r.closePoll("p1")); }, "POST",
            "/api/v1/polls/p1/close", "{}");
        row(
            "delete poll", [](RemoteChatRepository &r) { return discard(r.deletePoll("p1")); }, "DELETE",
            "/api/v1/polls/p1");
        row(
            "schedule", [at](RemoteChatRepository &r) { return discard(r.scheduleMessage("c1", "later", at)); }, "POST",
            "/api/v1/channels/c1/scheduled-messages",
            JSONTEXT({"body" : "later", "scheduledFor" : "2026-12-24T08:30:00.005Z"}));
        row(
            "edit scheduled", [](RemoteChatRepository &r) { return discard(r.editScheduledMessage("s1", "b")); },
            "PATCH", "/api/v1/scheduled-messages/s1", JSONTEXT({"body" : "b"}));
        row(
            "cancel scheduled", [](RemoteChatRepository &r) { return discard(r.cancelScheduledMessage("s1")); },
            "DELETE", "/api/v1/scheduled-messages/s1");
        row(
            "save draft", [](RemoteChatRepository &r) { return discard(r.saveDraft("c1", "draft")); }, "PUT",
            "/api/v1/channels/c1/draft", JSONTEXT({"body" : "draft"}));
        row(
            "delete draft", [](RemoteChatRepository &r) { return discard(r.deleteDraft("c1")); }, "DELETE",
            "/api/v1/channels/c1/draft");
        row(
            "create emoji", [](RemoteChatRepository &r) { return discard(r.createCustomEmoji("party_parrot", "f9")); },
            "POST", "/api/v1/custom-emojis", JSONTEXT({"shortcode" : "party_parrot", "fileRef" : "f9"}));
        row(
            "delete emoji", [](RemoteChatRepository &r) { return discard(r.deleteCustomEmoji("e1")); }, "DELETE",
            "/api/v1/custom-emojis/e1");
        row(
            "run command", [](RemoteChatRepository &r) { return discard(r.executeSlashCommand("c1", "/giphy cats")); },
            "POST", "/api/v1/channels/c1/slash-commands", JSONTEXT({"input" : "/giphy cats"}));
        // Reading the access data is a POST with an empty object. The GET on the same path is used
        // for entry policy, guest chat and asking to join.
        row(
            "meeting access", [](RemoteChatRepository &r) { return discard(r.fetchMeetingAccess("c1")); }, "POST",
            "/api/v1/channels/c1/meeting-access", "{}");
        row(
            "revoke access", [](RemoteChatRepository &r) { return discard(r.revokeMeetingAccess("c1")); }, "DELETE",
            "/api/v1/channels/c1/meeting-access");
        // Number and passcode are both trimmed, so values pasted with stray blanks still work.
        row(
            "join by number", [](RemoteChatRepository &r) { return discard(r.joinMeetingByNumber(" 123 ", " pw ")); },
            "POST", "/api/v1/meetings/join", JSONTEXT({"meetingNumber" : "123", "passcode" : "pw"}));
        // Here the number goes out untrimmed, unlike when joining. Note the argument order: people
        // to add come first and people to remove last, with addresses, number and passcode between
        // them.
        row(
            "invitees",
            [](RemoteChatRepository &r) {
                return discard(r.syncMeetingInvitees({"u1"}, {"a@x.test"}, " 123 ", "pw", {"u2"}));
            },
            "POST", "/api/v1/meetings/invitees", JSONTEXT({
                "meetingNumber" : " 123 ",
                "passcode" : "pw",
                "add" : ["u1"],
                "remove" : ["u2"],
                "addEmails" : ["a@x.test"]
            }));
        row(
            "admit", [](RemoteChatRepository &r) { return discard(r.admitFromLobby("c1", "g1")); }, "POST",
            "/api/v1/channels/c1/lobby/admit/g1", "{}");
        row(
            "deny", [](RemoteChatRepository &r) { return discard(r.denyFromLobby("c1", "g1")); }, "POST",
            "/api/v1/channels/c1/lobby/deny/g1", "{}");
        row(
            "admit all", [](RemoteChatRepository &r) { return discard(r.admitAllFromLobby("c1")); }, "POST",
            "/api/v1/channels/c1/lobby/admit-all", "{}");
        // The meeting settings share one endpoint, and a PATCH carries just the setting being
        // changed. This row and the next two check that no other key comes along.
        row(
            "entry policy",
            [](RemoteChatRepository &r) { return discard(r.setEntryPolicy("c1", MeetingEntryPolicy::namedGuests)); },
            "PATCH", "/api/v1/channels/c1/meeting-access", JSONTEXT({"lobbyBypass" : "NAMED_GUESTS"}));
        row(
            "guest chat",
            [](RemoteChatRepository &r) { return discard(r.setGuestChat("c1", MeetingGuestChat::duringMeeting)); },
            "PATCH", "/api/v1/channels/c1/meeting-access", JSONTEXT({"guestChat" : "DURING_MEETING"}));
        row(
            "ask to join", [](RemoteChatRepository &r) { return discard(r.setAskToJoin("c1", false)); }, "PATCH",
            "/api/v1/channels/c1/meeting-access", JSONTEXT({"askToJoin" : false}));
        // Trimming happens before encoding: " a/b " becomes a%2Fb. In the other order the blanks
        // would end up in the path as %20.
        row(
            "invite link, trimmed and encoded",
            [](RemoteChatRepository &r) { return discard(r.acceptInviteLink(" a/b ")); }, "POST",
            "/api/v1/vesk/invites/a%2Fb/accept", "{}");
        row(
            "e-mail invitation", [](RemoteChatRepository &r) { return discard(r.acceptEmailInvitation("t?k")); },
            "POST", "/api/v1/email-invitations/t%3Fk/accept", "{}");
        // The path is compared without its query. The messageLimit this request carries is checked
        // in replaysTheJournalWithCursors.
        row(
            "seed cursor", [](RemoteChatRepository &r) { return discard(r.seedCursor("c1")); }, "GET",
            "/api/v1/channels/c1/events/snapshot");
    }

    // Runs one call of the table and compares the request it caused. The calls get {} as their
    // answer, so what they return isn't looked at here.
    void operationsSendTheirRequests()
    {
        QFETCH(std::function<QCoro::Task<>(RemoteChatRepository &)>, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonValue, body);
        answerEverything();
        await(call(*repository));
        // Exactly one request: an operation that first read something, or repeated itself, would
        // fail even if its last request were right.
        QCOMPARE(service->requests().size(), 1);
        const Request request = lastRequest();
        QCOMPARE(request.method, method);
        QCOMPARE(request.rawPath, path);
        // A null column demands that no bytes were sent at all. Undefined would not count as null,
        // so a body text that fails to parse ends up in the comparison and fails there.
        if (body.isNull())
            QVERIFY(request.body.isEmpty());
        else
            QCOMPARE(request.json(), body);
        // Compares two truths: the header is missing exactly when the row's tag doesn't contain
        // "reply". "thread reply" is the one such row, so it needs a key and the others must have
        // none. A new row with that word in its name falls under the rule too.
        QVERIFY(request.header("idempotency-key").isEmpty() == !QByteArray(QTest::currentDataTag()).contains("reply"));
    }

    // An empty identifier would shorten the path and hit another endpoint, for example the list
    // instead of one entry. The operations therefore refuse it themselves. Each reports that in
    // its own way: some fail with notFound, while those that absorb failures return nothing, false
    // or an empty list.
    void emptyIdentifiersAreRefusedBeforeAnyRequest()
    {
        // With every route answering {}, a request that slipped out would be answered rather than
        // fail. The empty request log at the end of the test is what proves that none did.
        answerEverything();
        const QString none;
        // awaitFailure yields nothing when the call succeeds, so a call that wrongly goes through
        // counts as a failed check as well.
        const auto failure = [](std::optional<ApiFailure> f) { return f && f->kind() == ApiFailureKind::notFound; };
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->fetchMessages(none))));
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->deleteMessage(none))));
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->markRead(none, QStringLiteral("m")))));
        // The emoji is part of the path here, so an empty one is refused just like an empty
        // message identifier.
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->removeReaction(QStringLiteral("m"), none))));
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->seedCursor(none))));
        QVERIFY(failure(awaitFailure<ApiFailure>(repository->fetchThread(QStringLiteral("c"), none))));
        QVERIFY(!await(repository->votePoll(none, {QStringLiteral("o")})));
        QVERIFY(!await(repository->fetchPolls(none)));
        // The code is trimmed first, so one made of blanks counts as empty.
        QVERIFY(!await(repository->acceptInviteLink(QStringLiteral("   "))));
        QVERIFY(!await(repository->attachmentContent(QStringLiteral("m"), none)));
        QVERIFY(await(repository->fetchLobby(none)).isEmpty());
        // Nobody signed in: leaving would name no member. That is no "not found", which would
        // count as having left.
        session->close();
        // The member identifier comes from the session, which has just been closed. The
        // conversation "c1" is fine, so the refusal can only be about the missing member.
        const std::optional<ApiFailure> leaving
            = awaitFailure<ApiFailure>(repository->leaveConversation(QStringLiteral("c1")));
        QVERIFY(leaving);
        QCOMPARE(leaving->kind(), ApiFailureKind::unauthorized);
        // Covers the whole test, the leaving included, because nothing cleared the log in between.
        QVERIFY(service->requests().isEmpty());
    }

    // Characters with a meaning of their own in an address: unencoded, "/" would start a new
    // segment, "?" a query and "#" a fragment, and "%" could be read as the start of an escape.
    // The percent sign itself becomes %25, so "50% off" turns into 50%25%20off.
    void identifiersReachTheirEndpointEncoded_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("slash") << QStringLiteral("a/b") << QByteArray("a%2Fb");
        QTest::newRow("question mark") << QStringLiteral("a?b=1") << QByteArray("a%3Fb%3D1");
        QTest::newRow("hash") << QStringLiteral("a#b") << QByteArray("a%23b");
        QTest::newRow("percent and space") << QStringLiteral("50% off") << QByteArray("50%25%20off");
    }

    void identifiersReachTheirEndpointEncoded()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, raw);
        QString seen;
        service->route("GET", kApi + QStringLiteral("/channels/:id/messages/:root/thread"), [&](const Request &r) {
            seen = r.params.value(QStringLiteral("id")) + QLatin1Char('|') + r.params.value(QStringLiteral("root"));
            return Reply::json(J(JSONTEXT({"messages" : []})));
        });
        QVERIFY(await(repository->fetchThread(id, id)).isEmpty());
        QCOMPARE(seen, id + QLatin1Char('|') + id);
        QCOMPARE(lastRequest().rawPath, "/api/v1/channels/" + raw + "/messages/" + raw + "/thread");
    }

    void readsReactionsAndReceipts()
    {
        // With no messages to ask about, the repository answers from nothing and sends no request.
        QVERIFY(await(repository->fetchReactions(QStringLiteral("c1"), {})).isEmpty());
        QVERIFY(service->requests().isEmpty());
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/reactions"), J(JSONTEXT({
            "messages" : [
                {
                    "messageId" : "m1",
                    "reactions" : [
                        {"emoji" : "👍", "userIds" : [ "u1", "me" ]}, {"emoji" : "", "count" : 4},
                        {"emoji" : "🎉", "count" : 7, "userIds" : ["u1"]}
                    ]
                },
                {"messageId" : "m2", "reactions" : [ {"count" : 2} ]},
                {"messageId" : "", "reactions" : [ {"emoji" : "x"} ]}, {"messageId" : "m3", "reactions" : "no"}
            ]
        })));
        const auto reactions
            = await(repository->fetchReactions(QStringLiteral("c1"), {QStringLiteral("m1"), QStringLiteral("m2")}));
        // The identifiers are sent as one repeated query key, not as a comma-separated value.
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("messageIds=m1&messageIds=m2"));
        // Just m1 remains. m2's sole reaction has no emoji, which leaves nothing to show for it;
        // the third entry has no message identifier and m3's reactions aren't a list.
        QCOMPARE(reactions.keys(), QList<QString>{QStringLiteral("m1")});
        // Without a "count" the number of listed users is taken, so 👍 has 2. A count that is given
        // wins over the list: 🎉 has 7 although one user is named. The last field says whether "me"
        // is among the users listed.
        QCOMPARE(reactions[QStringLiteral("m1")],
            (QList<Reaction>{{QStringLiteral("👍"), 2, true}, {QStringLiteral("🎉"), 7, false}}));

        // When the service withholds the readers, the result is present but marked as disabled.
        // That keeps it apart from a failed read, which gives no result at all.
        service->routeJson(
            "GET", kApi + QStringLiteral("/messages/:id/read-by"), J(JSONTEXT({"disabledByThreshold" : true})));
        const auto none = await(repository->fetchReadBy(QStringLiteral("m1")));
        QVERIFY(none && none->disabled && none->readers.isEmpty());
        service->routeJson("GET", kApi + QStringLiteral("/messages/:id/read-by"),
            J(JSONTEXT({"readers" : [ {"userId" : "u1"}, {"userId" : ""}, {"userId" : "me"} ]})));
        // The entry with the empty identifier is dropped, so two of three readers remain, in the
        // order received.
        const auto some = await(repository->fetchReadBy(QStringLiteral("m1")));
        QCOMPARE(some->readers.size(), 2);
        QCOMPARE(some->readers[0].name, QStringLiteral("Ada"));
        QVERIFY(some->readers[1].isMe);

        // User identifiers may be numbers, so 2 becomes "2". Where userIds isn't a list the emoji
        // stays with nobody behind it, unlike in the summary above, where a reaction is dropped if
        // its emoji is missing.
        service->routeJson("GET", kApi + QStringLiteral("/messages/:id/reactions"),
            J(JSONTEXT(
                {"reactions" : [ {"emoji" : "👍", "userIds" : [ "u1", 2 ]}, {"emoji" : "x", "userIds" : "u1"} ]})));
        const auto details = await(repository->reactionDetails(QStringLiteral("m1")));
        QCOMPARE(details,
            (QList<ReactionDetail>{
                {QStringLiteral("👍"), {QStringLiteral("u1"), QStringLiteral("2")}}, {QStringLiteral("x"), {}}}));
    }

    void readsSavedPinnedAndReminders()
    {
        // bookmarkedAt has no zone and is therefore read as local time, so the label "3:07 PM"
        // holds on a machine in any time zone.
        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/bookmarks"), J(JSONTEXT({
            "items" : [
                {
                    "messageId" : "m1",
                    "channelId" : "c1",
                    "authorId" : "u1",
                    "preview" : "hello",
                    "bookmarkedAt" : "2026-12-14T15:07:00"
                },
                {"messageId" : "m2", "channelId" : "c1"}, {"messageId" : "m3"}
            ]
        })));
        const QList<SavedMessage> saved = await(repository->fetchSavedMessages());
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("limit=100"));
        // m3 names no conversation and is dropped, as there would be nowhere to open it. m2 has
        // nothing but its identifiers: it stays in the list, marked as deleted and without text.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].message.text, QStringLiteral("hello"));
        QCOMPARE(saved[0].message.author.name, QStringLiteral("Ada"));
        QCOMPARE(saved[0].message.timeLabel, QStringLiteral("3:07 PM"));
        QVERIFY(saved[0].message.saved && !saved[0].message.deleted);
        QVERIFY(saved[1].message.deleted && saved[1].message.text.isEmpty());

        // "content" is not the "items" list this read expects, and that is reported as malformed
        // instead of being shown as an empty list of bookmarks.
        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/bookmarks"), J(JSONTEXT({"content" : []})));
        QCOMPARE(awaitFailure<ApiFailure>(repository->fetchSavedMessages())->kind(), ApiFailureKind::malformed);

        // This answer is a bare array. The entry with the empty identifier is skipped and the
        // number 7 becomes text.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/pins"),
            V(JSONTEXT([ {"messageId" : "p1"}, {"messageId" : ""}, {"messageId" : 7} ])));
        QCOMPARE(await(repository->fetchPinnedMessageIds(QStringLiteral("c1"))),
            (QStringList{QStringLiteral("p1"), QStringLiteral("7")}));
        // Here the list sits under "data". The result is a set, so the same message listed twice
        // appears once, and an entry without identifier adds nothing.
        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/upcoming-reminders"),
            J(JSONTEXT({"data" : [ {"messageId" : "a"}, {"messageId" : "a"}, {} ]})));
        QCOMPARE(await(repository->fetchUpcomingReminders()), QSet<QString>{QStringLiteral("a")});
    }

    // Sets out which operations turn a failure into an empty or negative result and which let it
    // through to the caller. Moving an operation from one group to the other changes what its
    // callers must handle, and this test then has to change with it.
    void absorbsFailuresAsItsTableSays()
    {
        // Each method and path fails with status 500 and the code "chat_boom", so that whatever an
        // operation asks for first goes wrong. The code is used further down to show that a
        // failure passed on is still the service's own.
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            service->route(method, kApi + QStringLiteral("/*"),
                [](const Request &) { return Reply::failure(500, QStringLiteral("chat_boom")); });
        // One text serves as conversation, message, poll and shortcode alike, since the answer is
        // the same failure whatever the path says.
        const QString c = QStringLiteral("c1");
        QVERIFY(!await(repository->markUnread(c, QStringLiteral("m"))));
        QVERIFY(!await(repository->noteToSelf()));
        QVERIFY(!await(repository->fetchMyChannelRole(c)));
        QVERIFY(!await(repository->fetchReadOnly(c)));
        QVERIFY(!await(lectureSeulePourMoi(*repository, c)));
        QVERIFY(await(repository->reactionDetails(c)).isEmpty());
        QVERIFY(!await(repository->hidePinForSelf(c)));
        QVERIFY(!await(repository->fetchReadBy(c)));
        QVERIFY(!await(repository->setReminder(c, c, QDateTime::currentDateTime())));
        QVERIFY(await(repository->fetchUpcomingReminders()).isEmpty());
        QVERIFY(!await(repository->attachmentContent(c, c)));
        QVERIFY(!await(repository->fetchPolls(c)));
        QVERIFY(!await(repository->closePoll(c)));
        QVERIFY(await(repository->fetchScheduledMessages()).isEmpty());
        // The same read in two forms: the plain one above shows an empty list, this one reports
        // the failure for callers that must tell "nothing scheduled" from "couldn't be read".
        QCOMPARE(awaitFailure<ApiFailure>(repository->fetchScheduledMessagesOrFail())->kind(), ApiFailureKind::server);
        QVERIFY(!await(repository->fetchDraft(c)));
        QVERIFY(!await(repository->myDrafts()));
        QVERIFY(await(repository->customEmojis()).isEmpty());
        QVERIFY(!await(repository->createCustomEmoji(c, c)));
        QVERIFY(await(repository->slashCommands(c)).isEmpty());
        QVERIFY(!await(repository->executeSlashCommand(c, c)));
        QVERIFY(await(repository->fetchMentionCandidates(c, 8, c)).isEmpty());
        QVERIFY(!await(repository->fetchSharedItems(c)));
        QVERIFY(await(repository->fetchMembers(c)).isEmpty());
        QVERIFY(!await(repository->fetchChannelMembers(c)));
        QVERIFY(!await(repository->fetchMeetingAccess(c)));
        QVERIFY(!await(repository->joinMeetingByNumber(c, c)));
        QVERIFY(await(repository->fetchLobby(c)).isEmpty());
        QVERIFY(!await(repository->admitAllFromLobby(c)));
        QVERIFY(await(repository->fetchGuests(c)).isEmpty());
        QVERIFY(!await(repository->setAttendeeRights(c, AttendeeRights())));
        QVERIFY(!await(repository->fetchEntryPolicy(c)));
        // A write of the entry policy has more outcomes than success and failure; a general
        // failure is "refused".
        QCOMPARE(await(repository->setEntryPolicy(c, MeetingEntryPolicy::everyone)), MeetingEntryPolicyWrite::refused);
        QVERIFY(!await(repository->fetchGuestChat(c)));
        QVERIFY(!await(repository->fetchAskToJoin(c)));
        // The ones that pass the failure on.
        QCOMPARE(awaitFailure<ApiFailure>(repository->fetchMessages(c))->code(), QStringLiteral("chat_boom"));
        QVERIFY(awaitFailure<ApiFailure>(repository->saveDraft(c, c)));
        QVERIFY(awaitFailure<ApiFailure>(repository->recentThreads(c)));
        // A failed resynchronisation must not look like an empty delta, which would mean that
        // nothing was missed.
        QVERIFY(awaitFailure<ApiFailure>(repository->sync({{c, 1}})));

        // This route takes over from the general failure for one path. Its answer is a refusal
        // whose meta object names the specific reason.
        service->route("PATCH", kApi + QStringLiteral("/channels/:id/meeting-access"), [](const Request &) {
            const QJsonObject meta{{QStringLiteral("errorCode"), QStringLiteral("MEETING_LOBBY_BYPASS_CAPPED")}};
            return Reply::envelope(403, QJsonObject{{QStringLiteral("meta"), meta}});
        });
        // The error code makes the difference: with MEETING_LOBBY_BYPASS_CAPPED the result is
        // "capped", where the plain failure above gave "refused".
        QCOMPARE(await(repository->setEntryPolicy(c, MeetingEntryPolicy::everyone)), MeetingEntryPolicyWrite::capped);
    }

    // ---- Conversations ------------------------------------------------------------------

    void decodesConversations_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<std::function<bool(const Conversation &)>>("check");
        const auto row = [](const char *name, const char *json, std::function<bool(const Conversation &)> check) {
            QTest::newRow(name) << J(json) << check;
        };
        // A name that is blank or no text at all is replaced by "#". Trimming serves just to find
        // out whether anything is there: the row below shows that " Team " keeps its blanks.
        row("blank name", JSONTEXT({"id" : "c", "name" : "   "}), [](const Conversation &c) { return c.name == "#"; });
        row("name of another type", JSONTEXT({"id" : "c", "name" : 5}),
            [](const Conversation &c) { return c.name == "#"; });
        row("name with blanks kept", JSONTEXT({"name" : " Team "}),
            [](const Conversation &c) { return c.name == " Team "; });
        // Types are matched in any case, as are delivery levels and notification modes.
        row("direct in lower case", JSONTEXT({"type" : "direct"}),
            [](const Conversation &c) { return c.kind == ConversationKind::OneToOne; });
        row("event", JSONTEXT({"type" : "EVENT"}),
            [](const Conversation &c) { return c.kind == ConversationKind::Meeting; });
        row("group dm", JSONTEXT({"type" : "GROUP_DM"}),
            [](const Conversation &c) { return c.kind == ConversationKind::Group && !c.noteToSelf; });
        // A note to self is a Group with a flag on top. Code that looks at the kind alone can't
        // tell the two apart.
        row("note to self", JSONTEXT({"type" : "NOTE_TO_SELF"}),
            [](const Conversation &c) { return c.kind == ConversationKind::Group && c.noteToSelf; });
        // A type this reader doesn't know becomes a Group, so the conversation stays visible in
        // the list.
        row("unknown type", JSONTEXT({"type" : "WORMHOLE"}),
            [](const Conversation &c) { return c.kind == ConversationKind::Group; });
        // The prefix is added when the last author is the signed-in member and there is a text. An
        // empty preview stays empty in the next row, since "You: " alone would say nothing.
        row("my last message", JSONTEXT({"lastMessagePreview" : "hi", "lastMessageAuthorId" : "me"}),
            [](const Conversation &c) { return c.preview == "You: hi"; });
        row("my empty last message", JSONTEXT({"lastMessagePreview" : "", "lastMessageAuthorId" : "me"}),
            [](const Conversation &c) { return c.preview.isEmpty(); });
        row("preview null", JSONTEXT({"lastMessagePreview" : null}),
            [](const Conversation &c) { return c.preview.isEmpty(); });
        // The direct partner comes first, followed by the preview list without repeats: u1, then
        // u2, with the second u1 skipped, then 7 as text. That makes three.
        row("participants", JSONTEXT({"directPartnerUserId" : "u1", "memberPreviewUserIds" : [ "u2", "u1", 7 ]}),
            [](const Conversation &c) {
                return c.participants.size() == 3 && c.participants[0].name == "Ada" && c.participants[2].id == "7";
            });
        row("favorite", JSONTEXT({"favorite" : true}), [](const Conversation &c) { return c.pinned; });
        // Flags must be real booleans; the text "true" doesn't count.
        row("favorite as text", JSONTEXT({"favorite" : "true"}), [](const Conversation &c) { return !c.pinned; });
        row("muted any case", JSONTEXT({"notificationMode" : "none"}), [](const Conversation &c) { return c.muted; });
        // Two things mute a conversation: the mode NONE, or a mutedUntil that is still ahead, even
        // with mode ALL. The years 2999 and 2000 keep the rows independent of the day they run on.
        // A date that can't be read doesn't mute.
        row("muted until later", JSONTEXT({"notificationMode" : "ALL", "mutedUntil" : "2999-01-01T00:00:00Z"}),
            [](const Conversation &c) { return c.muted; });
        row("muted until past", JSONTEXT({"notificationMode" : "ALL", "mutedUntil" : "2000-01-01T00:00:00Z"}),
            [](const Conversation &c) { return !c.muted; });
        row("muted until unparsable", JSONTEXT({"mutedUntil" : "soon"}),
            [](const Conversation &c) { return !c.muted; });
    }

    // As with messages, the directory is filled first because the reader looks names up
    // synchronously. The reader is built directly, so no request and no unread counts are
    // involved.
    void decodesConversations()
    {
        QFETCH(QJsonObject, json);
        QFETCH(std::function<bool(const Conversation &)>, check);
        await(directory->ensure({QStringLiteral("u1"), QStringLiteral("u2")}));
        const chat::ChatReader reader([&](const QString &id) { return (*directory)[id]; }, QStringLiteral("me"));
        QVERIFY(check(reader.conversation(json)));
    }

    void fetchesConversationsWithUnreadCounts()
    {
        // The list itself is a bare array. The four entries cover a named channel, a one-to-one
        // conversation, a meeting in lower case and one without any type.
        service->routeJson("GET", kApi + QStringLiteral("/channels"), V(JSONTEXT([
            {"id" : "c1", "type" : "PUBLIC", "name" : "General", "directPartnerUserId" : "u1"},
            {"id" : "c2", "type" : "DIRECT", "memberPreviewUserIds" : ["u2"]}, {"id" : "c3", "type" : "event"},
            {"id" : "c4"}
        ])));
        // Counts come from a second endpoint and are joined to the conversations by channelId.
        // There is no entry for c4, and the last entry is no object.
        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/unread-counts"), J(JSONTEXT({
            "channels" : [
                {"channelId" : "c1", "unreadCount" : 4, "lastReadMessageId" : "m7"},
                {"channelId" : "c2", "unreadCount" : -3},
                {"channelId" : "c3", "unreadCount" : 2.5, "lastReadMessageId" : ""}, "x"
            ]
        })));
        QList<Conversation> list = await(repository->fetchConversations());
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0].unreadCount, 4);
        QVERIFY(list[0].unread);
        QCOMPARE(list[0].lastReadMessageId, QStringLiteral("m7"));
        // A negative count is shown as 0.
        QCOMPARE(list[1].unreadCount, 0);
        // 2.5 is not a whole number and counts as 0, where replyCount in a message would have been
        // cut to 2.
        QCOMPARE(list[2].unreadCount, 0);
        QCOMPARE(list[0].participants[0].name, QStringLiteral("Ada"));
        // The participants of all four conversations are resolved in one look-up, not one per
        // conversation.
        QCOMPARE(people->asked.size(), 1);
        // The repository remembers from the last list which conversations can carry a meeting
        // link, so this needs no request. The public channel and the meeting can, the one-to-one
        // conversation can't.
        QVERIFY(repository->supportsMeetingLink(QStringLiteral("c1")));
        QVERIFY(repository->supportsMeetingLink(QStringLiteral("c3")));
        QVERIFY(!repository->supportsMeetingLink(QStringLiteral("c2")));

        // Without a "channels" list the last-read identifiers of the previous read stay.
        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/unread-counts"), J(JSONTEXT({})));
        list = await(repository->fetchConversations());
        // The two values behave differently when the list is missing: the remembered last-read
        // position survives, while the count, which would be out of date, drops to 0.
        QCOMPARE(list[0].lastReadMessageId, QStringLiteral("m7"));
        QCOMPARE(list[0].unreadCount, 0);

        // A failure of the counts alone shows none, or fails where the caller can say so.
        service->route("GET", kApi + QStringLiteral("/me/vesk/unread-counts"),
            [](const Request &) { return Reply::failure(503); });
        list = await(repository->fetchConversations());
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0].lastReadMessageId, QStringLiteral("m7"));
        // Asks for the failure of the counts to be passed on. The default, used just before,
        // returns the four conversations without counts instead.
        const auto reported = awaitFailure<ApiFailure>(
            repository->fetchConversations(RemoteChatRepository::UnreadCountsFailure::report));
        QVERIFY(reported);
        QCOMPARE(reported->statusCode(), 503);

        // A failure of the list fails the read and keeps the named channels.
        service->route("GET", kApi + QStringLiteral("/channels"), [](const Request &) { return Reply::failure(500); });
        // The set behind supportsMeetingLink is replaced on a successful read and left alone on a
        // failed one, so links keep working while the service is down.
        QVERIFY(awaitFailure<ApiFailure>(repository->fetchConversations()));
        QVERIFY(repository->supportsMeetingLink(QStringLiteral("c1")));

        // A newly created channel joins that set at once, without the list being read again.
        service->routeJson("POST", kApi + QStringLiteral("/channels"), J(JSONTEXT({"id" : "c9", "type" : "PRIVATE"})));
        QCOMPARE(await(repository->createChannel(ConversationKind::Group, {})).id, QStringLiteral("c9"));
        QVERIFY(repository->supportsMeetingLink(QStringLiteral("c9")));
    }

    // Member lists come in pages. The walk goes on while an answer says "last": false and has a
    // fixed upper bound, so a service that never says it is done can't keep it going for ever.
    void walksMemberPages()
    {
        int pages = 0;
        // Page 1 holds "me" as admin and the other pages hold u1. Each page also has an entry
        // without userId, and "last" is never true, which drives the walk to its bound.
        service->route("GET", kApi + QStringLiteral("/channels/:id/members"), [&](const Request &r) {
            ++pages;
            const int page = r.query.queryItemValue(QStringLiteral("page")).toInt();
            QJsonArray content;
            content.append(
                QJsonObject{{QStringLiteral("userId"), page == 1 ? QStringLiteral("me") : QStringLiteral("u1")},
                    {QStringLiteral("role"), page == 1 ? QStringLiteral("admin") : QStringLiteral("member")},
                    {QStringLiteral("heldInLobby"), page == 2}});
            content.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("x")}});
            return Reply::json(QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("last"), false}});
        });
        // Roles are put in upper case, "admin" to "ADMIN". The member is found on the second page,
        // yet the count below shows that the walk still goes through to its end.
        QCOMPARE(await(repository->fetchMyChannelRole(QStringLiteral("c1"))), QStringLiteral("ADMIN"));
        QCOMPARE(pages, 50); // 50 full pages with "last": false end the walk
        const QList<Request> requests = service->requests();
        // Pages are numbered from 0, so 50 pages end with page=49.
        QCOMPARE(requests.first().query.toString(), QStringLiteral("limit=200&page=0"));
        QCOMPARE(requests.last().query.toString(), QStringLiteral("limit=200&page=49"));

        const auto members = await(repository->fetchChannelMembers(QStringLiteral("c1")));
        // One usable member per page gives 50; the entry without identifier is dropped on each. u1
        // comes back 49 times and isn't merged, so callers get what the pages contained.
        QCOMPARE(members->size(), 50);
        QCOMPARE(members->at(1).role, QStringLiteral("ADMIN"));
        QCOMPARE(await(repository->fetchMembers(QStringLiteral("c1"))).size(), 50);

        // Without "last" the walk ends after the page.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/members"),
            J(JSONTEXT({"content" : [ {"userId" : "me", "role" : ""}, {"role" : "OWNER"} ]})));
        // Empties the request log so that the count below covers the next walk alone.
        service->clearRequests();
        // An empty role means that the role isn't known, hence no value. The member list keeps it
        // as an empty text instead, as the check after next shows.
        QCOMPARE(await(repository->fetchMyChannelRole(QStringLiteral("c1"))), std::nullopt);
        QCOMPARE(service->requests().size(), 1);
        QCOMPARE(await(repository->fetchChannelMembers(QStringLiteral("c1")))->at(0).role, QString());

        // Nobody with an identifier: no directory look-up.
        service->routeJson(
            "GET", kApi + QStringLiteral("/channels/:id/members"), J(JSONTEXT({"content" : [ {"role" : "A"} ]})));
        // Earlier reads in this test already filled the log of look-ups; clearing it makes the
        // emptiness check below meaningful.
        people->asked.clear();
        QVERIFY(await(repository->fetchMembers(QStringLiteral("c1"))).isEmpty());
        QVERIFY(people->asked.isEmpty());
    }

    void readOnlyForMe_data()
    {
        QTest::addColumn<QJsonObject>("capabilities");
        QTest::addColumn<QJsonObject>("members");
        // QTest columns can't show an optional nicely, so it is mapped to a number: 0 means may
        // write, 1 means read-only and -1 means that no statement can be made.
        QTest::addColumn<int>("expected"); // -1 unknown
        const QJsonObject admin = J(JSONTEXT({"content" : [ {"userId" : "me", "role" : "ADMIN"} ]}));
        // Whoever has the role ADMIN may write in a read-only conversation, so the admin rows
        // expect 0 whether the flag is set or not.
        QTest::newRow("not read-only") << J(JSONTEXT({"room" : {"readOnly" : 0}})) << admin << 0;
        QTest::newRow("read-only, admin") << J(JSONTEXT({"room" : {"readOnly" : 1}})) << admin << 0;
        QTest::newRow("read-only, member") << J(JSONTEXT({"room" : {"readOnly" : 1}}))
                                           << J(JSONTEXT({"content" : [ {"userId" : "me", "role" : "member"} ]})) << 1;
        // With an empty role, or when the member isn't in the list, the answer is "unknown" rather
        // than "read-only". The caller decides what to do with that.
        QTest::newRow("read-only, empty role") << J(JSONTEXT({"room" : {"readOnly" : 1}}))
                                               << J(JSONTEXT({"content" : [ {"userId" : "me", "role" : ""} ]})) << -1;
        QTest::newRow("read-only, not a member")
            << J(JSONTEXT({"room" : {"readOnly" : 1}}))
            << J(JSONTEXT({"content" : [ {"userId" : "u1", "role" : "OWNER"} ]})) << -1;
        // The flag has to be a number inside "room". As text, or at the top level as in the next
        // row, it isn't accepted, and not even an admin gets a definite answer.
        QTest::newRow("read-only as text") << J(JSONTEXT({"room" : {"readOnly" : "1"}})) << admin << -1;
        QTest::newRow("no room") << J(JSONTEXT({"readOnly" : 1})) << admin << -1;
    }

    // Combines two reads, the conversation's capabilities and its member list, into one tri-state
    // answer for the signed-in member.
    void readOnlyForMe()
    {
        QFETCH(QJsonObject, capabilities);
        QFETCH(QJsonObject, members);
        QFETCH(int, expected);
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/capabilities"), capabilities);
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/members"), members);
        const std::optional<bool> result = await(lectureSeulePourMoi(*repository, QStringLiteral("c1")));
        QCOMPARE(result ? int(*result) : -1, expected);
        // When the conversation isn't read-only, the role can't change the outcome, so the member
        // list must not be requested. This applies to the first row; the others may ask for it.
        if (capabilities.value(QLatin1String("room")).toObject().value(QLatin1String("readOnly")) == QJsonValue(0))
            QVERIFY(service->requestsTo("GET", kApi + QStringLiteral("/channels/:id/members")).isEmpty());
    }

    // ---- Threads, polls, scheduled messages, drafts -------------------------------------

    void readsThreadsPollsAndDrafts()
    {
        // Five threads that try out the notification level as a number, a text, a fraction, a
        // number out of range and a word, along with names and reply counts in odd shapes.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/threads/recent"), V(JSONTEXT([
            {"rootId" : "r1", "channelId" : "c1", "name" : "  ", "numReplies" : 3.0, "notificationLevel" : 2},
            {"rootId" : "r2", "name" : " Plan ", "numReplies" : null, "notificationLevel" : "2"},
            {"rootId" : "r3", "notificationLevel" : 2.9}, {"rootId" : "r4", "notificationLevel" : 7},
            {"rootId" : "r5", "notificationLevel" : "often"}
        ])));
        const QList<ChatThread> threads = await(repository->recentThreads(QStringLiteral("c1")));
        QCOMPARE(threads.size(), 5);
        // A thread name of blanks counts as no name, and " Plan " is trimmed. Conversation names,
        // by contrast, keep their blanks.
        QVERIFY(!threads[0].name);
        QCOMPARE(threads[0].numReplies, 3);
        QCOMPARE(threads[1].name, QStringLiteral("Plan"));
        // 2, "2" and 2.9 are all read as mentions, the fraction being cut. 7 and "often" match no
        // level and give the default, so an unknown level doesn't hide the thread.
        QCOMPARE(threads[0].notificationLevel, ThreadNotificationLevel::mentions);
        QCOMPARE(threads[1].notificationLevel, ThreadNotificationLevel::mentions);
        QCOMPARE(threads[2].notificationLevel, ThreadNotificationLevel::mentions);
        QCOMPARE(threads[3].notificationLevel, ThreadNotificationLevel::defaultLevel);
        QCOMPARE(threads[4].notificationLevel, ThreadNotificationLevel::defaultLevel);

        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/polls"), V(JSONTEXT([
            {
                "id" : "p1",
                "authorId" : "me",
                "question" : "Q",
                "options" : [ {"id" : "o1", "label" : "A", "voteCount" : 2}, {"id" : "o2", "voteCount" : "3"} ],
                "multiChoice" : true,
                "closedAt" : null,
                "myVotes" : ["o1"]
            },
            {"id" : "p2", "authorId" : "u1", "closedAt" : "2026-01-01T00:00:00Z"}
        ])));
        const auto polls = await(repository->fetchPolls(QStringLiteral("c1")));
        QCOMPARE(polls->size(), 2);
        QVERIFY(polls->at(0).mine && !polls->at(0).closed && polls->at(0).multiChoice);
        // The vote count arrived as the text "3" and is read as 0; the option itself stays.
        QCOMPARE(polls->at(0).options[1].voteCount, 0);
        QCOMPARE(polls->at(0).myVotes, QStringList{QStringLiteral("o1")});
        // A poll is closed once closedAt holds a value; the null of the first poll leaves it open.
        QVERIFY(!polls->at(1).mine && polls->at(1).closed);
        // The repository asks who is signed in each time it reads polls, so closing the session
        // changes the result of the very next read.
        session->close(); // nobody signed in: no poll is mine
        QVERIFY(!await(repository->fetchPolls(QStringLiteral("c1")))->at(0).mine);

        service->routeJson("GET", kApi + QStringLiteral("/me/vesk/scheduled-messages"), V(JSONTEXT([
            {"id" : "s1", "channelId" : "c1", "body" : "b", "scheduledFor" : "2026-12-24T08:00:00Z", "lastError" : ""},
            {"id" : "s2", "scheduledFor" : "2026-12-24T08:00:00Z", "dispatchedAt" : "x"},
            {"id" : "s3", "scheduledFor" : "2026-12-24T08:00:00Z", "cancelledAt" : "x"},
            {"id" : "s4", "scheduledFor" : "later"},
            {"id" : "s5", "scheduledFor" : "2026-12-24T08:00:00Z", "dispatchedAt" : null, "lastError" : "blocked"}
        ])));
        const QList<ScheduledMessage> scheduled = await(repository->fetchScheduledMessagesOrFail());
        // s1 and s5 remain. s2 was dispatched and s3 cancelled, and s4 has a date that can't be
        // read. A null in dispatchedAt counts as not dispatched, and an empty lastError as no
        // error.
        QCOMPARE(scheduled.size(), 2);
        QVERIFY(!scheduled[0].lastError);
        QCOMPARE(scheduled[1].lastError, QStringLiteral("blocked"));

        // A draft object without a body is no draft.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/draft"), J(JSONTEXT({"updatedAt" : "x"})));
        QVERIFY(!await(repository->fetchDraft(QStringLiteral("c1"))));
        // A blank draft is left out of the list. A kept one isn't trimmed, so the blanks someone
        // typed are still there when they come back.
        service->routeJson("GET", kApi + QStringLiteral("/me/drafts"),
            V(JSONTEXT([ {"channelId" : "c1", "body" : "   "}, {"channelId" : "c2", "body" : " keep "} ])));
        QCOMPARE(*await(repository->myDrafts()), (QList<ChatDraft>{{QStringLiteral("c2"), QStringLiteral(" keep ")}}));
    }

    // Drafts are limited to 8000 UTF-16 units. Longer text is cut before it is sent instead of
    // being refused, so the draft isn't lost altogether.
    void cutsDraftsOnWholeCharacters()
    {
        answerEverything();
        const QString exact = QString(8000, QLatin1Char('a'));
        await(repository->saveDraft(QStringLiteral("c1"), exact + QLatin1Char('b')));
        QCOMPARE(lastRequest().json().toObject().value(QLatin1String("body")).toString(), exact);
        // A pair of UTF-16 units that would be split is left out whole.
        const QString split = QString(7999, QLatin1Char('a')) + QStringLiteral("😀");
        // The emoji takes two units, which makes 8001 in total. A cut at 8000 would keep half of
        // it and produce invalid text, so just the 7999 letters are sent.
        await(repository->saveDraft(QStringLiteral("c1"), split));
        QCOMPARE(
            lastRequest().json().toObject().value(QLatin1String("body")).toString(), QString(7999, QLatin1Char('a')));
    }

    // ---- Emojis, commands, mentions, shared items ----------------------------------------

    void readsComposerHelpers()
    {
        // A command is optional leading blanks, a slash and then a lower-case letter. A capital, a
        // second slash, nothing after the slash or text before it all make it an ordinary message.
        QVERIFY(looksLikeSlashCommand(QStringLiteral("/giphy cats")));
        QVERIFY(looksLikeSlashCommand(QStringLiteral("   /away")));
        QVERIFY(!looksLikeSlashCommand(QStringLiteral("/Away")));
        QVERIFY(!looksLikeSlashCommand(QStringLiteral("/")));
        QVERIFY(!looksLikeSlashCommand(QStringLiteral("//x")));
        QVERIFY(!looksLikeSlashCommand(QStringLiteral("hi /away")));
        // Shortcodes have at least two characters, and 33 are too many. Lower-case letters and the
        // underscore are allowed; capitals and the hyphen are not.
        QVERIFY(isCustomEmojiShortcode(QStringLiteral("party_parrot")));
        QVERIFY(isCustomEmojiShortcode(QStringLiteral("ab")));
        QVERIFY(!isCustomEmojiShortcode(QStringLiteral("a")));
        QVERIFY(!isCustomEmojiShortcode(QString(33, QLatin1Char('a'))));
        QVERIFY(!isCustomEmojiShortcode(QStringLiteral("Ab")));
        QVERIFY(!isCustomEmojiShortcode(QStringLiteral("a-b")));
        // An empty body is treated as absent, so a rewrite without text can be told from one with
        // text.
        QCOMPARE(SlashCommandOutcome::fromJson(J(JSONTEXT({"kind" : "rewrite", "body" : ""}))),
            (SlashCommandOutcome{SlashCommandKind::rewrite, std::nullopt, std::nullopt}));
        // Without a "kind" the outcome counts as ephemeral, and the message is still read.
        QCOMPARE(SlashCommandOutcome::fromJson(J(JSONTEXT({"message" : "done"}))).kind, SlashCommandKind::ephemeral);
        QVERIFY(!CustomEmoji::fromJson(J(JSONTEXT({"id" : "e", "imageUrl" : ""}))).imageUrl);

        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/mentions"), J(JSONTEXT({
            "candidates" : [
                {"token" : "ada"}, {"token" : "bo", "label" : "Bo", "type" : "USER", "id" : "u2"},
                {"token" : "", "label" : "x"}, {"token" : "all", "type" : "group"}
            ]
        })));
        // A search text of blanks leaves the "search" parameter out, so the service is asked for
        // general suggestions and not for names matching blanks.
        const auto mentions = await(repository->fetchMentionCandidates(QStringLiteral("c1"), 8, QStringLiteral("  ")));
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("limit=8"));
        // The entry without a token is dropped, because there would be nothing to insert. A
        // missing label falls back to the token. The last field is false for the type USER and
        // true for "ada", which has no type, and for the group.
        QCOMPARE(mentions,
            (QList<MentionSuggestion>{{QStringLiteral("ada"), QStringLiteral("ada"), std::nullopt, true},
                {QStringLiteral("bo"), QStringLiteral("Bo"), QStringLiteral("u2"), false},
                {QStringLiteral("all"), QStringLiteral("all"), std::nullopt, true}}));
        // The outer blanks are trimmed while the one inside stays: " a d " is sent as "a d".
        await(repository->fetchMentionCandidates(QStringLiteral("c1"), 8, QStringLiteral(" a d ")));
        QCOMPARE(lastRequest().query.toString(QUrl::FullyDecoded), QStringLiteral("search=a d&limit=8"));

        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/shared-items"), V(JSONTEXT([
            {"messageId" : "m1", "name" : "site", "category" : "link"}, {
                "messageId" : "m2",
                "category" : 3,
                "sizeBytes" : "9",
                "durationSeconds" : 12.5,
                "createdAt" : "2026-12-14T10:00:00Z",
                "fileRef" : ""
            }
        ])));
        const auto items = await(repository->fetchSharedItems(QStringLiteral("c1")));
        // A category that isn't a known word becomes "other", and the item stays listed. The size
        // sent as text and the empty file reference both count as absent, while 12.5 seconds are
        // cut to 12.
        QCOMPARE(items->at(0).category, SharedItemCategory::link);
        QCOMPARE(items->at(1).category, SharedItemCategory::other);
        QVERIFY(!items->at(1).sizeBytes && !items->at(1).fileRef);
        QCOMPARE(items->at(1).durationSeconds, 12);
        QVERIFY(items->at(1).createdAt);
    }

    // ---- Meeting access -----------------------------------------------------------------

    void readsMeetingAccess()
    {
        // Without a meeting number there is nothing to join, so the whole result is absent even
        // though a passcode was sent.
        service->routeJson("POST", kApi + QStringLiteral("/channels/:id/meeting-access"),
            J(JSONTEXT({"meetingNumber" : "", "passcode" : "pw"})));
        QVERIFY(!await(repository->fetchMeetingAccess(QStringLiteral("c1"))));
        // The number may arrive as a JSON number and is turned into text. The empty passcode
        // counts as none, and just for that reason linkCode() falls back to the join token.
        service->routeJson("POST", kApi + QStringLiteral("/channels/:id/meeting-access"),
            J(JSONTEXT({"meetingNumber" : 123456, "passcode" : "", "joinToken" : "secret-token"})));
        const auto tokenOnly = await(repository->fetchMeetingAccess(QStringLiteral("c1")));
        QCOMPARE(tokenOnly->number, QStringLiteral("123456"));
        QVERIFY(!tokenOnly->passcode);
        QCOMPARE(tokenOnly->linkCode(), QStringLiteral("secret-token"));
        service->routeJson("POST", kApi + QStringLiteral("/channels/:id/meeting-access"),
            J(JSONTEXT({"meetingNumber" : "42", "passcode" : "pw", "joinToken" : "secret-token"})));
        // A shared link carries the passcode when there is one, never the join token.
        QCOMPARE(await(repository->fetchMeetingAccess(QStringLiteral("c1")))->linkCode(), QStringLiteral("pw"));

        // alreadyMember is the text "true", not a boolean, and so is read as false. The real
        // boolean in heldInLobby is taken over.
        service->routeJson("POST", kApi + QStringLiteral("/meetings/join"),
            J(JSONTEXT({"member" : {"channelId" : "c7"}, "alreadyMember" : "true", "heldInLobby" : true})));
        QCOMPARE(await(repository->joinMeetingByNumber(QStringLiteral("1"), QStringLiteral("2"))),
            (ChannelMembership{false, QStringLiteral("c7"), true}));
        // A membership without a conversation identifier can't be opened, so joining counts as
        // failed.
        service->routeJson(
            "POST", kApi + QStringLiteral("/meetings/join"), J(JSONTEXT({"member" : {"channelId" : ""}})));
        QVERIFY(!await(repository->joinMeetingByNumber(QStringLiteral("1"), QStringLiteral("2"))));

        // The words of these settings are matched exactly: "everyone" in lower case gives no
        // policy, although types and modes elsewhere accept any case. "NEVER" is no known guest
        // chat setting and isn't replaced by a guess.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/meeting-access"),
            J(JSONTEXT({"lobbyBypass" : "everyone", "guestChat" : "NEVER", "askToJoin" : "no"})));
        QCOMPARE(await(repository->fetchEntryPolicy(QStringLiteral("c1"))), std::nullopt);
        QCOMPARE(await(repository->fetchGuestChat(QStringLiteral("c1"))),
            std::optional<std::optional<MeetingGuestChat>>(std::nullopt));
        // Asking to join is on unless the service sends a real false, so the text "no" leaves it
        // on.
        QCOMPARE(await(repository->fetchAskToJoin(QStringLiteral("c1"))), true);
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/meeting-access"),
            J(JSONTEXT({"lobbyBypass" : "INVITED", "askToJoin" : false})));
        QCOMPARE(await(repository->fetchEntryPolicy(QStringLiteral("c1"))), MeetingEntryPolicy::invited);
        // When the key is missing the setting is "always", which differs from an unknown word as
        // tried above.
        QCOMPARE(await(repository->fetchGuestChat(QStringLiteral("c1")))->value(), MeetingGuestChat::always);
        QCOMPARE(await(repository->fetchAskToJoin(QStringLiteral("c1"))), false);

        service->routeJson(
            "POST", kApi + QStringLiteral("/channels/:id/lobby/admit-all"), J(JSONTEXT({"admitted" : 2.0})));
        QCOMPARE(await(repository->admitAllFromLobby(QStringLiteral("c1"))), 2);
        // An answer without a count means that nobody was admitted, 0. A failed request gives no
        // value at all, as absorbsFailuresAsItsTableSays checks.
        service->routeJson("POST", kApi + QStringLiteral("/channels/:id/lobby/admit-all"), J(JSONTEXT({})));
        QCOMPARE(await(repository->admitAllFromLobby(QStringLiteral("c1"))), 0);
    }

    void readsTheLobby()
    {
        // Members and guests wait together. The names of guests come with the entry itself, while
        // members are resolved through the directory.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/lobby/waiting"), V(JSONTEXT([
            {"userId" : "u1"}, {"userId" : "g1", "guest" : true, "displayName" : " Guest ", "verified" : true},
            {"userId" : ""}, {"userId" : "g2", "guest" : true}
        ])));
        const QList<Person> waiting = await(repository->fetchLobby(QStringLiteral("c1")));
        // The entry with the empty identifier is dropped. g2 has no display name but stays, since
        // someone still has to decide whether to admit them.
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(waiting[0].name, QStringLiteral("Ada"));
        QCOMPARE(waiting[1].name, QStringLiteral("Guest"));
        QCOMPARE(waiting[1].guestStatus, GuestStatus::Verified);
        QCOMPARE(waiting[2].guestStatus, GuestStatus::Unverified);
        // Guests are not asked for in the directory, which has no account for them. u1 is the only
        // identifier in the look-up.
        QCOMPARE(people->asked.last(), QStringList{QStringLiteral("u1")});

        // A channel without a lobby lists the members held in it.
        service->route("GET", kApi + QStringLiteral("/channels/:id/lobby/waiting"),
            [](const Request &) { return Reply::failure(404); });
        // Replaces the missing waiting list: of the two members, the one marked heldInLobby is
        // returned. The 404 is the signal for this detour.
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/members"),
            J(JSONTEXT({"content" : [ {"userId" : "u2", "heldInLobby" : true}, {"userId" : "u1"} ]})));
        const QList<Person> held = await(repository->fetchLobby(QStringLiteral("c1")));
        QCOMPARE(held.size(), 1);
        QCOMPARE(held[0].name, QStringLiteral("Bo"));
        service->route("GET", kApi + QStringLiteral("/channels/:id/lobby/waiting"),
            [](const Request &) { return Reply::failure(403); });
        // With a 403 there is no detour. The member route is still in place and would have
        // produced u2, so the empty list proves that it wasn't used.
        QVERIFY(await(repository->fetchLobby(QStringLiteral("c1"))).isEmpty());
    }

    // The rights are written as a bit mask built from the one the conversation already has. Each
    // row gives the current mask, the wanted rights and the number that has to be sent.
    void writesAttendeeRights_data()
    {
        QTest::addColumn<QJsonObject>("capabilities");
        QTest::addColumn<AttendeeRights>("rights");
        QTest::addColumn<int>("written"); // -1 nothing written
        const AttendeeRights all;
        const AttendeeRights noCamera{true, false, true, true};
        const AttendeeRights none{false, false, false, false};
        QTest::newRow("0, all allowed") << J(JSONTEXT({"room" : {"defaultPermissions" : 0}})) << all << 0;
        // Refusing the camera on a mask of 0 writes 0xD7, that is 0x07 together with 0xF0 less the
        // bit 0x20. The mask 0 thus can't simply have a bit removed; it is filled in first.
        QTest::newRow("0, camera refused") << J(JSONTEXT({"room" : {"defaultPermissions" : 0}})) << noCamera << 0xD7;
        // 499 is 0x1F3. The rights are all granted already, and the mask goes back unchanged,
        // including the bit 0x100 that lies outside the four rights.
        QTest::newRow("0x1F3, all allowed") << J(JSONTEXT({"room" : {"defaultPermissions" : 499}})) << all << 0x1F3;
        // From 0x07, granting all four rights writes 0 and not 0xF7.
        QTest::newRow("0x07, all allowed") << J(JSONTEXT({"room" : {"defaultPermissions" : 7}})) << all << 0;
        // 23 is 0x17. Refusing all four clears the bit 0x10 and keeps the low bits, which leaves
        // 0x07.
        QTest::newRow("0x17, all refused") << J(JSONTEXT({"room" : {"defaultPermissions" : 23}})) << none << 0x07;
        // Without a readable current mask there is no telling which other bits would be lost, so
        // nothing is written and the operation returns false.
        QTest::newRow("no mask") << J(JSONTEXT({"room" : {}})) << all << -1;
        QTest::newRow("mask as text") << J(JSONTEXT({"room" : {"defaultPermissions" : "7"}})) << all << -1;
    }

    // A read followed by a write: the current mask comes from the capabilities and the new one
    // goes out with a PUT. The return value has to match whether that PUT took place.
    void writesAttendeeRights()
    {
        QFETCH(QJsonObject, capabilities);
        QFETCH(AttendeeRights, rights);
        QFETCH(int, written);
        service->routeJson("GET", kApi + QStringLiteral("/channels/:id/capabilities"), capabilities);
        service->routeJson("PUT", kApi + QStringLiteral("/channels/:id/permissions/default"), QJsonObject());
        QCOMPARE(await(repository->setAttendeeRights(QStringLiteral("c1"), rights)), written >= 0);
        const QList<Request> puts
            = service->requestsTo("PUT", kApi + QStringLiteral("/channels/:id/permissions/default"));
        QCOMPARE(puts.size(), written >= 0 ? 1 : 0);
        if (written >= 0)
            QCOMPARE(puts[0].json().toObject().value(QLatin1String("permissions")).toInt(), written);
        // 0x91 and 0x90 differ in the bit 0x01 alone. With it, the upper bits decide and two of
        // four rights are granted; without it, the upper bits are ignored and all rights count as
        // granted.
        QCOMPARE(AttendeeRights::fromMask(0x91), (AttendeeRights{true, false, false, true}));
        QCOMPARE(AttendeeRights::fromMask(0x90), AttendeeRights());
    }

    // ---- Resynchronisation --------------------------------------------------------------

    void resynchronisesEveryConversationInBatches()
    {
        // A journal of 250 conversations: conversation i has i % 5 events after its cursor.
        service->route("POST", kApi + QStringLiteral("/vesk/resync"), [](const Request &request) {
            QJsonArray channels;
            for (const QJsonValue &cursor : request.json().toObject().value(QLatin1String("cursors")).toArray()) {
                const QString id = cursor.toObject().value(QLatin1String("channelId")).toString();
                const qint64 after = qint64(cursor.toObject().value(QLatin1String("afterSeq")).toDouble());
                // The number behind the "c" decides how many events there are: c249 gives 249 % 5
                // = 4, and c245 gives none.
                const int n = id.mid(1).toInt() % 5;
                QJsonArray events;
                for (int k = 1; k <= n; ++k)
                    events.append(QJsonObject{{QStringLiteral("eventType"), QStringLiteral("MESSAGE_POSTED")},
                        {QStringLiteral("channelId"), id}, {QStringLiteral("seq"), double(after + k)},
                        {QStringLiteral("payload"), QJsonObject{{QStringLiteral("messageId"), QStringLiteral("x")}}}});
                QJsonObject entry{{QStringLiteral("channelId"), id}, {QStringLiteral("events"), events}};
                // A conversation without news gets no nextSeq, so the test can see what the
                // repository does about the gap.
                if (n > 0)
                    entry.insert(QStringLiteral("nextSeq"), double(after + n));
                channels.append(entry);
            }
            return Reply::json(QJsonObject{{QStringLiteral("channels"), channels}});
        });
        SyncCursors cursors;
        // Conversation i starts at i * 10, so a cursor that ended up with the wrong conversation
        // would show in the numbers.
        for (int i = 0; i < 250; ++i)
            cursors.append({QStringLiteral("c%1").arg(i), i * 10});
        const SyncDelta delta = await(repository->sync(cursors));
        const QList<Request> requests = service->requestsTo("POST", kApi + QStringLiteral("/vesk/resync"));
        // 250 cursors make three requests of 100, 100 and 50.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].json().toObject().value(QLatin1String("cursors")).toArray().size(), 100);
        QCOMPARE(requests[2].json().toObject().value(QLatin1String("cursors")).toArray().size(), 50);
        // The third batch starts with c200, whose cursor is 200 * 10 = 2000: no cursor is skipped
        // or sent twice at the seam between batches.
        QCOMPARE(requests[2].json().toObject().value(QLatin1String("cursors")).toArray().at(0).toObject(),
            J(JSONTEXT({"channelId" : "c200", "afterSeq" : 2000})));
        QCOMPARE(delta.channels.size(), 250);
        QCOMPARE(delta.channels[249].channelId, QStringLiteral("c249"));
        QCOMPARE(delta.channels[249].events.size(), 4);
        // c249 was sent with 2490 and has four events, so its next cursor is 2494, the seq of its
        // last event. Its place at index 249 shows that the batches are joined in the order sent.
        QCOMPARE(delta.channels[249].nextSeq, 2494);
        QCOMPARE(delta.channels[249].events.last().seq, 2494);
        // Without "nextSeq" the cursor sent is kept.
        QCOMPARE(delta.channels[250 - 5].nextSeq, 2450);

        // No cursors means no batch, hence an empty delta without a request.
        service->clearRequests();
        QVERIFY(await(repository->sync({})).isEmpty());
        QVERIFY(service->requests().isEmpty());
    }

    void replaysTheJournalWithCursors()
    {
        // The service's journal of one channel, 7 events, answered 3 at a time.
        service->route("POST", kApi + QStringLiteral("/vesk/resync"), [](const Request &request) {
            const QJsonObject cursor
                = request.json().toObject().value(QLatin1String("cursors")).toArray().at(0).toObject();
            const qint64 after = qint64(cursor.value(QLatin1String("afterSeq")).toDouble());
            QJsonArray events;
            qint64 seq = after;
            // Hands out at most three events after the cursor and stops at seq 7. Starting from 2,
            // the first answer holds 3, 4 and 5 and the second 6 and 7.
            while (seq < 7 && events.size() < 3) {
                ++seq;
                // The conversation is named just in the payload here, not on the event itself as
                // in the batch test. Both forms have to be readable.
                events.append(QJsonObject{{QStringLiteral("eventType"), QStringLiteral("MESSAGE_EDITED")},
                    {QStringLiteral("seq"), double(seq)},
                    {QStringLiteral("payload"), QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")}}}});
            }
            events.append(QJsonObject{{QStringLiteral("seq"), 99}}); // unreadable: dropped alone
            // Four entries come back: c1 with events, c2 with an error, one without a channelId,
            // and c3, which wasn't asked about but needs a snapshot. The delta keeps the first and
            // the last.
            return Reply::json(QJsonObject{{QStringLiteral("channels"),
                QJsonArray{
                    QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c1")}, {QStringLiteral("events"), events},
                        {QStringLiteral("nextSeq"), double(seq)}, {QStringLiteral("hasMore"), seq < 7}},
                    QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c2")},
                        {QStringLiteral("errorCode"), QStringLiteral("GONE")}},
                    QJsonObject{{QStringLiteral("events"), QJsonArray()}},
                    QJsonObject{{QStringLiteral("channelId"), QStringLiteral("c3")},
                        {QStringLiteral("needsSnapshot"), true}}}}});
        });
        qint64 cursor = 2;
        QList<qint64> seen;
        bool more = true;
        // The loop a caller has to run: take nextSeq as the new cursor and ask again while hasMore
        // is set. Reusing the old cursor would fetch the same events over and over.
        while (more) {
            const SyncDelta delta
                = await(repository->sync({{QStringLiteral("c1"), cursor}, {QStringLiteral("c2"), 5}}));
            // c2 failed on the service's side and is left out of the delta, so its cursor stays
            // where the caller has it.
            QCOMPARE(delta.channels.size(), 2);
            QCOMPARE(delta.channels[1].channelId, QStringLiteral("c3"));
            QVERIFY(delta.channels[1].needsSnapshot);
            QCOMPARE(delta.channels[1].nextSeq, 0); // not sent, no "nextSeq"
            for (const VeskEvent &event : delta.channels[0].events) {
                QCOMPARE(event.type, VeskEventType::messageEdited);
                seen.append(event.seq);
            }
            cursor = delta.channels[0].nextSeq;
            more = delta.channels[0].hasMore;
        }
        // The numbers run on without a gap or a repeat across the two rounds. The 99 of the
        // unreadable event appears neither here nor in the cursor.
        QCOMPARE(seen, (QList<qint64>{3, 4, 5, 6, 7}));
        QCOMPARE(cursor, 7);

        // "channels" is an object instead of a list. That gives an empty delta, not a malformed
        // failure as with a message page.
        service->routeJson("POST", kApi + QStringLiteral("/vesk/resync"), J(JSONTEXT({"channels" : {}})));
        QVERIFY(await(repository->sync({{QStringLiteral("c1"), 1}})).isEmpty());

        service->routeJson(
            "GET", kApi + QStringLiteral("/channels/:id/events/snapshot"), J(JSONTEXT({"newCursor" : 41})));
        QCOMPARE(await(repository->seedCursor(QStringLiteral("c1"))), 41);
        QCOMPARE(lastRequest().query.toString(), QStringLiteral("messageLimit=1"));
        // A cursor sent as text isn't read, and the result is 0, the start of the journal.
        service->routeJson(
            "GET", kApi + QStringLiteral("/channels/:id/events/snapshot"), J(JSONTEXT({"newCursor" : "41"})));
        QCOMPARE(await(repository->seedCursor(QStringLiteral("c1"))), 0);
    }

    // ---- Attachments and link previews --------------------------------------------------

    void cachesAttachmentsWithinABound()
    {
        QByteArray served = QByteArray(400, 'x');
        service->route("GET", kApi + QStringLiteral("/messages/:id/attachments/:ref/content"),
            [&](const Request &) { return Reply::text(served, 200, "application/octet-stream"); });
        const auto path = kApi + QStringLiteral("/messages/:id/attachments/:ref/content");
        QCOMPARE(await(repository->attachmentContent(QStringLiteral("m1"), QStringLiteral("f/1"))), served);
        QCOMPARE(lastRequest().rawPath, QByteArray("/api/v1/messages/m1/attachments/f%2F1/content"));
        QCOMPARE(await(repository->attachmentContent(QStringLiteral("m1"), QStringLiteral("f/1"))), served);
        // Two reads, one request: the second was answered from the cache.
        QCOMPARE(service->requestsTo("GET", path).size(), 1);

        // The cache holds at most 1000 bytes here: the oldest goes first.
        await(repository->attachmentContent(QStringLiteral("m2"), QStringLiteral("f")));
        await(repository->attachmentContent(QStringLiteral("m3"), QStringLiteral("f")));
        QVERIFY(repository->attachmentCache().bytes() <= 1000);
        // Three contents of 400 bytes make 1200, above the limit of 1000. Dropping one brings it
        // to 800, so two remain.
        QCOMPARE(repository->attachmentCache().size(), 2);
        await(repository->attachmentContent(QStringLiteral("m1"), QStringLiteral("f/1")));
        // m1 was the one dropped and has to be fetched again: m1, m2, m3 and m1 make four
        // requests.
        QCOMPARE(service->requestsTo("GET", path).size(), 4);

        // Larger than the bound: refused on its declared length, or cut off as it grows.
        served = QByteArray(2000, 'y');
        // Content above the limit isn't merely kept out of the cache; the caller gets nothing at
        // all.
        QVERIFY(!await(repository->attachmentContent(QStringLiteral("m9"), QStringLiteral("big"))));
        QVERIFY(repository->attachmentCache().bytes() <= 1000);
        service->script("GET", path, {Reply::text(QByteArray(300, 'z'), 200, "image/png").streamed(100)});
        QVERIFY(!await(repository->attachmentContent(QStringLiteral("m7"), QStringLiteral("growing"))));
        QVERIFY(repository->attachmentCache().bytes() <= 1000);

        served.clear(); // empty: nothing, asked again next time
        QVERIFY(!await(repository->attachmentContent(QStringLiteral("m8"), QStringLiteral("f"))));
        QVERIFY(!await(repository->attachmentContent(QStringLiteral("m8"), QStringLiteral("f"))));
        // The four requests from before, one each for the two oversized contents and two for m8.
        // The second m8 request shows that an empty content isn't remembered.
        QCOMPARE(service->requestsTo("GET", path).size(), 8);

        // Has to reset the byte count together with the entries. A count left behind would make
        // the cache drop new contents too early.
        repository->clearMemberCaches();
        QCOMPARE(repository->attachmentCache().size(), 0);
        QCOMPARE(repository->attachmentCache().bytes(), 0);
    }

    // Pictures come from other members: only the formats Qt decodes itself are read.
    void decodesOnlyStandardFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodable");
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Encodes the small picture in memory with Qt's own writers. If Qt has no writer for a
        // format, the bytes stay empty and the row tests the empty input instead, so the rows
        // expecting true need those writers to be present.
        const auto saved = [&picture](const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, format);
            return bytes;
        };
        QTest::newRow("png") << saved("PNG") << true;
        QTest::newRow("jpeg") << saved("JPEG") << true;
        QTest::newRow("bmp") << saved("BMP") << true;
        // QImage can write this format itself, and it is refused all the same: what counts is the
        // list of accepted formats, not what Qt happens to support.
        QTest::newRow("xpm, not one of ours") << saved("XPM") << false;
        // A vector picture is markup rather than pixels and isn't accepted either.
        QTest::newRow("svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>") << false;
        QTest::newRow("text") << QByteArray("just some text") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    // The decision is made on the bytes alone. No file name or declared type is passed in, so
    // neither can make content pass as a picture.
    void decodesOnlyStandardFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodable);
        QCOMPARE(ChatImageLoader::decodable(bytes), decodable);
    }

    // What was decoded from a member's downloads goes with them at sign-out.
    void decodedPicturesGoAtSignOut()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        service->route("GET", kApi + QStringLiteral("/messages/:id/attachments/:ref/content"),
            [&](const Request &) { return Reply::text(png, 200, "image/png"); });
        ChatImageLoader &loader = ChatImageLoader::instance();
        // The loader is one object for the whole process and outlives this test's repository. It
        // has to be pointed at the repository here and detached again at the end.
        loader.use(repository.get());
        ChatImageProvider provider;
        // The caller owns the response of an asynchronous image provider, hence the unique_ptr.
        const std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
            ChatImageLoader::attachmentId(QStringLiteral("m1"), QStringLiteral("f1")), QSize(8, 8)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        // Runs the event loop while the picture is fetched over the socket and decoded, for five
        // seconds at most.
        QVERIFY(finished.wait(5000));
        // Makes sure that something was cached; otherwise the check for 0 after clearing would
        // prove nothing.
        QVERIFY(loader.cachedBytes() > 0);
        // The repository is cleared, not the loader, and the loader's pictures must go as well.
        // Sign-out relies on this one call reaching both.
        repository->clearMemberCaches();
        QCOMPARE(loader.cachedBytes(), 0);
        // Detaches the loader before cleanup destroys the repository, which it would otherwise
        // still point at.
        loader.use(nullptr);
    }

    void theContainerOwnsOneRepositoryWhoseCacheGoesAtSignOut()
    {
        test::ContainerRig rig;
        const std::unique_ptr<AppDependencies> container = rig.container();
        RemoteChatRepository &chat = container->chatRepository();
        // Both calls have to return the same object. With two repositories, sign-out might clear
        // one cache while the other kept the previous member's files.
        QCOMPARE(&chat, &container->chatRepository());
        rig.service.route("GET", kApi + QStringLiteral("/messages/:id/attachments/:ref/content"),
            [](const Request &) { return Reply::text("abc", 200, "application/octet-stream"); });
        // The poll belongs to "ann" and stays the same throughout, so whether it is "mine" depends
        // on who is signed in.
        rig.service.routeJson(
            "GET", kApi + QStringLiteral("/channels/:id/polls"), V(JSONTEXT([ {"id" : "p", "authorId" : "ann"} ])));
        QVERIFY(container->session().open(test::memberToken(QStringLiteral("ann"))));
        QVERIFY(await(chat.fetchPolls(QStringLiteral("c1")))->at(0).mine);
        QCOMPARE(await(chat.attachmentContent(QStringLiteral("m1"), QStringLiteral("f1"))), QByteArray("abc"));
        QCOMPARE(chat.attachmentCache().size(), 1);
        // Clearing the cache is left to signOut(); the test doesn't call clearMemberCaches itself.
        await(container->signOut());
        QCOMPARE(chat.attachmentCache().size(), 0);
        // The next member is recognised as such by the same repository.
        QVERIFY(container->session().open(test::memberToken(QStringLiteral("bob"))));
        // The reference from before the sign-out is still in use. The poll isn't bob's, so the
        // repository asks the session for the member at each read and hasn't kept "ann".
        QVERIFY(!await(chat.fetchPolls(QStringLiteral("c1")))->at(0).mine);
        rig.settle(*container);
    }

    void findsLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link"); // null: none
        QTest::newRow("www at the end of a sentence")
            << QStringLiteral("See www.example.org/a.") << QStringLiteral("https://www.example.org/a");
        QTest::newRow("in parentheses") << QStringLiteral("(https://x.test/p)") << QStringLiteral("https://x.test/p");
        // Recognised in any case, but the text is kept as written: just the scheme is added, and
        // the capitals stay.
        QTest::newRow("capital WWW") << QStringLiteral("go WWW.Example.org now")
                                     << QStringLiteral("https://WWW.Example.org");
        QTest::newRow("capital scheme") << QStringLiteral("HTTPS://A.test/x?y=1!")
                                        << QStringLiteral("HTTPS://A.test/x?y=1");
        // Other schemes aren't links for this purpose, so no preview would be requested for them.
        QTest::newRow("ftp") << QStringLiteral("ftp://files.test/x") << QString();
        QTest::newRow("no link") << QStringLiteral("nothing here") << QString();
    }

    // Two checks are needed because a null and an empty QString compare as equal. The second one
    // makes sure that "no link" is an absent value and not an empty text.
    void findsLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        const std::optional<QString> found = firstLinkIn(text);
        QCOMPARE(found.value_or(QString()), link);
        QCOMPARE(found.has_value(), !link.isNull());
    }

    void readsPreviews_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("content");
        QTest::addColumn<QString>("image");
        // A site name alone isn't worth showing. It takes a title that isn't blank or a usable
        // picture, as the next row shows with a picture and a blank title.
        QTest::newRow("site name only") << J(JSONTEXT({"resolved" : true, "siteName" : "S"})) << false << QString();
        QTest::newRow("blank title and picture")
            << J(JSONTEXT({"resolved" : true, "title" : "  ", "imageUrl" : "https://i.test/a.png"})) << true
            << QStringLiteral("https://i.test/a.png");
        // "resolved" must be a real boolean; as text the preview counts as unresolved, and its
        // title doesn't help.
        QTest::newRow("resolved as text") << J(JSONTEXT({"resolved" : "true", "title" : "T"})) << false << QString();
        // A picture address with the file scheme is discarded, so a preview can't point the
        // application at local files. The data scheme is discarded too, and in both rows nothing
        // remains to show.
        QTest::newRow("picture over file")
            << J(JSONTEXT({"resolved" : true, "imageUrl" : "file:///etc/passwd"})) << false << QString();
        QTest::newRow("picture over data")
            << J(JSONTEXT({"resolved" : true, "imageUrl" : "data:image/png;base64,AA"})) << false << QString();
        QTest::newRow("title") << J(JSONTEXT({"resolved" : true, "title" : " T "})) << true << QString();
    }

    void readsPreviews()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, content);
        QFETCH(QString, image);
        const LinkPreview preview = LinkPreview::fromJson(json);
        QCOMPARE(preview.hasContent(), content);
        QCOMPARE(preview.imageText(), image);
    }

    // Previews are shared at two moments: callers asking while a request is under way wait for the
    // same answer, and later callers get the remembered one. Failures are not remembered.
    void sharesPreviewRequestsInFlight()
    {
        RemoteLinkPreviewRepository previews(*client);
        int asked = 0;
        service->route("GET", kApi + QStringLiteral("/vesk/unfurl"), [&](const Request &request) {
            ++asked;
            // The address contains "&" and "=" of its own and travels encoded inside the query, so
            // it has to be fully decoded before it can be compared.
            if (request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded)
                == QLatin1String("https://bad.test"))
                return Reply::failure(502);
            // The delay keeps the first request open long enough for the second call to arrive
            // while it is still running.
            return Reply::json(
                QJsonObject{
                    {QStringLiteral("url"), request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded)},
                    {QStringLiteral("resolved"), true}, {QStringLiteral("title"), QStringLiteral("Page")}})
                .after(std::chrono::milliseconds(150));
        });
        const QString url = QStringLiteral("https://x.test/a?b=1&c=2");
        // QCoro tasks start when they are called, not when they are awaited. Both fetches are
        // therefore under way before the first await below.
        auto first = previews.fetch(url);
        auto second = previews.fetch(url);
        const std::optional<LinkPreview> a = await(std::move(first));
        const std::optional<LinkPreview> b = await(std::move(second));
        QCOMPARE(asked, 1);
        QVERIFY(a && b && *a == *b);
        QCOMPARE(a->url, url);
        QVERIFY(await(previews.fetch(url)));
        QCOMPARE(asked, 1);
        QVERIFY(!await(previews.fetch(QStringLiteral("https://bad.test"))));
        QVERIFY(!await(previews.fetch(QStringLiteral("https://bad.test"))));
        // One request for the good address, two for the bad one: a failed preview is asked for
        // again each time.
        QCOMPARE(asked, 3);
        QVERIFY(previews.cached(url).isValid());
        QVERIFY(!previews.cached(QStringLiteral("https://bad.test")).isValid());
    }
};

// Qt Test finds the tests through the class's meta-object: private slots are run in the order
// declared, and a slot ending in _data supplies the rows of the one it is named after. Since the
// class with Q_OBJECT is defined in a .cpp file, its moc output has to be included here at the
// end.
VESK_TEST_MAIN(TestChatRepository)
#include "tst_chat_repository.moc"
