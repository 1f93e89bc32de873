#include "chat_screens_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "await.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/auth/session.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "realtime_endpoint.h"
#include "round_trip.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_images.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace vesk::test {

namespace {

// Null until start() and again after stop(), so a start() that follows a stop() builds a new rig
// with a newly seeded world.
ChatScreensRig *g_rig = nullptr;

// The member the client is signed in as. Whatever the methods below call "my" (role, votes,
// drafts, membership) is looked up under this id.
const QString kAda = QStringLiteral("u-ada");

// A fixed moment, so every run sees the same sample world.
QDateTime sampleNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC);
}

} // namespace

// Members are destroyed in reverse order of declaration: the client goes first, then the folder,
// then the chat and identity endpoints, and last the service they were built on. Keep that order
// when adding a member.
struct ChatScreensRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
    // Empty lets sends through. Otherwise each send is refused with this code until it is emptied
    // again, by refuseSendsWith() or reset().
    QString refusalCode;
    std::chrono::milliseconds sendDelay{0};
    QStringList answersDue; // paths whose answer was due, in order
};

ChatScreensRig::ChatScreensRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    // The lambda may hold a reference to the parts because they live on the heap behind m_parts
    // and do not move. answersDueTo() counts from this list.
    connect(&parts.service, &standin::StandInService::answerDue, this,
        [&parts](const QString &path, bool) { parts.answersDue.append(path); });
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);
    // The refusal code and the delay are read at each send, not here, so refuseSendsWith() and
    // slowSends() take effect without setting the interceptor again. When a code is set, send() is
    // not called at all and the refusal goes back without the delay.
    parts.chat->sendInterceptor = [&parts](const standin::Request &, const std::function<standin::Reply()> &send) {
        if (parts.refusalCode.isEmpty()) {
            standin::Reply reply = send();
            reply.delay = parts.sendDelay;
            return reply;
        }
        // As the service names a refused write's reason: in "meta.errorCode".
        return standin::Reply::envelope(403,
            QJsonObject{{QStringLiteral("error"), QStringLiteral("refused")},
                {QStringLiteral("message"), QStringLiteral("Refused")},
                {QStringLiteral("meta"), QJsonObject{{QStringLiteral("errorCode"), parts.refusalCode}}}});
    };

    // The shell is a local that only carries the two objects out of the helper; they are moved
    // into the parts so that the client lives as long as the rig.
    SignedInShell shell = openSignedInShell(parts.service, *parts.identity, parts.folder.path(), kAda);
    parts.container = std::move(shell.container);
    parts.root = std::move(shell.root);
    parts.root->router().go(QStringLiteral("/chat"));
    // Connected after the first go(), so a location change signalled during that call is not
    // passed on as changed().
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &ChatScreensRig::changed);
}

ChatScreensRig::~ChatScreensRig()
{
    // The scope is reached through a global instance and outlives the rig, so it gets null before
    // the container is destroyed; it must not keep pointing to a dead object. The root is released
    // before the container.
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

// Calling it again while a rig exists does nothing, so create() can call it for each engine.
void ChatScreensRig::start()
{
    if (!g_rig)
        g_rig = new ChatScreensRig(nullptr);
}

// Without the null, the next start() would take the deleted rig for a live one. Calling this with
// no rig is harmless, as deleting null does nothing.
void ChatScreensRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

// Factory for the QML singleton: each engine gets the same rig. C++ ownership is set because
// stop() deletes the rig; otherwise the engine could delete it as well.
ChatScreensRig *ChatScreensRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

QString ChatScreensRig::location() const
{
    return m_parts->root->router().location();
}

// Brings the shared rig back to a known start between tests. Refusals, delays and scripts go
// first, so that they do not hold up the wait for open requests. Then the member is signed out,
// the world is replaced, and a new session is opened on it. If the wait fails, the method returns
// before sign-out and leaves the old world in place.
void ChatScreensRig::reset()
{
    Parts &parts = *m_parts;
    parts.refusalCode.clear();
    parts.sendDelay = std::chrono::milliseconds(0);
    parts.chat->echoDelay = std::chrono::milliseconds(0);
    parts.service.setAnswerLatency(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    parts.service.clearScripts();
    // What the last test's screens still had on the way (a read cursor pushed as a page closed)
    // reaches the service before its world is seeded again, not after.
    QCoreApplication::processEvents();
    if (!settled("reset"))
        return;
    // Signing out is awaited, so the old session has ended before the data under it is emptied.
    await(parts.root->signOut());
    standin::ChatEndpoints &chat = *parts.chat;
    // The stores are emptied in place and the endpoints object is kept, because the send
    // interceptor set in the constructor hangs on it.
    chat.channels.clear();
    chat.polls.clear();
    chat.scheduled.clear();
    chat.bookmarks.clear();
    chat.reminders.clear();
    chat.emojis.clear();
    chat.linkPreviews.clear();
    chat.readReceiptThreshold = 20;
    chat.inviteCodes.clear();
    chat.emailInvitations.clear();
    standin::seedSampleChat(chat, sampleNow());
    // The sample world stands at a fixed moment, but the stand-in sends scheduled lines by the
    // real clock: without this, a line the sample plans hours ahead goes out at once on a later
    // day, and its live echo marks a conversation read in the middle of a test.
    const QDateTime realNow = QDateTime::currentDateTimeUtc();
    // Each planned time keeps its distance from the sample moment. A line planned for 12:30 is
    // 7200 seconds after 10:30; if the real time is 15:00, it moves to 17:00.
    for (standin::ChatScheduled &entry : chat.scheduled)
        entry.scheduledFor = realNow.addSecs(sampleNow().secsTo(entry.scheduledFor));
    // Must follow the loop above, so that dispatch is planned from the shifted times.
    chat.planDispatch();
    // Cleared after the sign-out and before the new session: a test's counts leave out the traffic
    // of the last test, but include what the client asks for while it starts again.
    parts.service.clearRequests();
    parts.answersDue.clear();
    const auto [access, refresh] = parts.identity->signIn(kAda);
    // The session is opened before the client is started for the member, and the chat page comes
    // last, when theme and language are already back to light and English.
    parts.container->session().openWith(access, refresh);
    parts.container->demarrerPourLeMembre();
    parts.root->themeCubit().setDarkMode(false);
    parts.root->themeCubit().setLocaleTag(QStringLiteral("en"));
    parts.root->router().go(QStringLiteral("/chat"));
}

// Keeps the event loop running until the client has no open request, for at most 15 seconds.
// throwError() only records a script error and does not leave the C++ code, so a caller must
// return at once when this gives false. With no QML engine to report to, the process is aborted
// instead.
bool ChatScreensRig::settled(const char *step)
{
    if (QTest::qWaitFor([&] { return nothingInFlight(); }, 15000))
        return true;
    // Going on would let a late answer of the last screens land in the next world: the calling
    // test fails here instead, with what was still on its way.
    const QString why = QStringLiteral("%1: %2 request(s) of the client still unanswered after 15 s")
                            .arg(QLatin1String(step))
                            .arg(m_parts->container->apiClient().rawClient().requestsInFlight());
    if (QJSEngine *engine = qjsEngine(this))
        engine->throwError(why);
    else
        qFatal("%s", qPrintable(why));
    return false;
}

void ChatScreensRig::signOut()
{
    if (!settled("signOut"))
        return;
    await(m_parts->root->signOut());
}

// Unknown conversation ids are ignored without an error, so a mistyped id shows up in a test only
// as a message that does not arrive.
void ChatScreensRig::postAs(const QString &userId, const QString &conversationId, const QString &text)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(conversationId))
        m_parts->chat->post(*channel, userId, text);
}

void ChatScreensRig::go(const QString &location)
{
    m_parts->root->router().go(location);
}

void ChatScreensRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void ChatScreensRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

QString ChatScreensRig::saveScreenshot(QQuickItem *item, const QString &name) const
{
    // The namespace is needed: a plain saveScreenshot here would find this method and not the free
    // function.
    return item ? test::saveScreenshot(item, name) : QString();
}

QString ChatScreensRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

// Holds for all sends until changed, unlike the refuseNext methods, which script a single reply.
// An empty code lets sends through again.
void ChatScreensRig::refuseSendsWith(const QString &code)
{
    m_parts->refusalCode = code;
}

void ChatScreensRig::refuseNextConversationList(int status, const QString &message)
{
    m_parts->service.script(
        "GET", QStringLiteral("/api/v1/channels"), {standin::Reply::failure(status, QString(), message)});
}

void ChatScreensRig::refuseNextSchedule()
{
    // A segment that begins with a colon is a placeholder, so this pattern fits the schedule
    // request of whichever conversation the test has open.
    m_parts->service.script("POST", QStringLiteral("/api/v1/channels/:c/scheduled-messages"),
        {standin::Reply::failure(500, QString(), QStringLiteral("Broken"))});
}

void ChatScreensRig::setReadReceiptThreshold(int members)
{
    m_parts->chat->readReceiptThreshold = members;
}

// Status 200 answers with a single reader, u-bo, and the threshold not in force; another status
// gives a failure with that status. The delay applies to both.
void ChatScreensRig::scriptReadBy(int status, int delayMs)
{
    standin::Reply reply = status == 200
        ? standin::Reply::json(QJsonObject{{QStringLiteral("disabledByThreshold"), false},
            {QStringLiteral("readers"), QJsonArray{QJsonObject{{QStringLiteral("userId"), QStringLiteral("u-bo")}}}}})
        : standin::Reply::failure(status, QString(), QStringLiteral("Broken"));
    reply.delay = std::chrono::milliseconds(delayMs);
    m_parts->service.script("GET", QStringLiteral("/api/v1/messages/:m/read-by"), {reply});
}

// Counts each stored entry, whoever wrote it and even when cancelled or dispatched.
// waitingScheduled() gives only the signed-in member's lines that are still to go out.
int ChatScreensRig::scheduledCount() const
{
    return int(m_parts->chat->scheduled.size());
}

// Counts answers that have come due, whereas requestsTo() counts requests the service has
// recorded. With a delayed answer the two can differ for a while.
int ChatScreensRig::answersDueTo(const QString &suffix) const
{
    return int(std::count_if(m_parts->answersDue.cbegin(), m_parts->answersDue.cend(),
        [&suffix](const QString &path) { return path.endsWith(suffix); }));
}

// Only the end of the path is compared, so "/read" counts the requests of all conversations. Keep
// the leading slash: "read" would also match a path that ends in "/unread".
int ChatScreensRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

void ChatScreensRig::refuseNext(const QString &method, const QString &pattern, int status)
{
    m_parts->service.script(
        method.toLatin1(), pattern, {standin::Reply::failure(status, QString(), QStringLiteral("Refused"))});
}

// Queues the same dropped reply as many times as asked, so a test can make a client's retries fail
// too: 3 drops three matching requests.
void ChatScreensRig::dropNext(const QString &method, const QString &pattern, int times)
{
    m_parts->service.script(method.toLatin1(), pattern, QList<standin::Reply>(times, standin::Reply::dropped()));
}

QVariantMap ChatScreensRig::lastRequest(const QString &method, const QString &suffix) const
{
    // Held in a local so that both reverse iterators belong to the same list. Walking from the
    // back makes the first match the latest request.
    const QList<standin::Request> requests = m_parts->service.requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->method == method.toLatin1() && it->path.endsWith(suffix)) {
            return QVariantMap{{QStringLiteral("body"), it->json().toVariant()},
                {QStringLiteral("authorization"), QString::fromUtf8(it->header("Authorization"))}};
        }
    }
    return {};
}

QVariantList ChatScreensRig::waitingScheduled() const
{
    QVariantList rows;
    for (const standin::ChatScheduled &entry : std::as_const(m_parts->chat->scheduled)) {
        if (entry.authorId == kAda && !entry.cancelledAt.isValid() && !entry.dispatchedAt.isValid())
            rows.append(QVariantMap{{QStringLiteral("id"), entry.id}, {QStringLiteral("body"), entry.body}});
    }
    return rows;
}

// Goes from the service to the client, on the topic of the conversation. The other direction,
// typing that the client reports itself, is counted by typingFramesFor().
bool ChatScreensRig::pushTyping(const QString &conversationId, const QString &userId)
{
    const QByteArray body
        = QJsonDocument(QJsonObject{{QStringLiteral("userId"), userId}, {QStringLiteral("isTyping"), true}})
              .toJson(QJsonDocument::Compact);
    return m_parts->service.realtime()->push("/topic/channel." + conversationId.toUtf8() + ".typing", body) > 0;
}

void ChatScreensRig::offerEmojiFromAnotherHost(const QString &shortcode)
{
    standin::StandInService &service = m_parts->service;
    // Only host and path are replaced, so scheme and port still lead to this same service. The
    // picture gets a URL under another host name, yet the route below can answer it.
    QUrl elsewhere = service.apiBaseUrl();
    elsewhere.setHost(QStringLiteral("localhost"));
    elsewhere.setPath(QStringLiteral("/elsewhere/%1.png").arg(shortcode));
    service.route("GET", QStringLiteral("/elsewhere/:file"), [](const standin::Request &request) {
        return standin::Reply::text(
            standin::sampleImage(request.params.value(QStringLiteral("file")), 32, 32), 200, "image/png");
    });
    const QJsonArray list{QJsonObject{{QStringLiteral("id"), QStringLiteral("emo-elsewhere")},
        {QStringLiteral("shortcode"), shortcode}, {QStringLiteral("imageUrl"), elsewhere.toString()}}};
    // The emoji is offered through one scripted answer and is not added to the service's own emoji
    // store.
    service.script("GET", QStringLiteral("/api/v1/custom-emojis"), {standin::Reply::json(list)});
}

// Gives the first image attachment in stored order, or an empty map when the conversation is
// unknown or has no image.
QVariantMap ChatScreensRig::pictureIn(const QString &conversationId) const
{
    if (const standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        for (const standin::ChatMessageRecord &message : channel->messages) {
            for (const standin::ChatAttachment &attachment : message.attachments) {
                if (attachment.mime.startsWith(QLatin1String("image/")))
                    return QVariantMap{
                        {QStringLiteral("messageId"), message.id}, {QStringLiteral("fileRef"), attachment.fileRef}};
            }
        }
    }
    return {};
}

QString ChatScreensRig::addFiles(
    const QString &conversationId, const QString &authorId, const QString &text, const QVariantList &files)
{
    standin::ChatChannel *channel = m_parts->chat->channel(conversationId);
    if (!channel)
        return {};
    standin::ChatMessageRecord message;
    message.authorId = authorId;
    message.body = text;
    for (const QVariant &value : files) {
        const QVariantMap file = value.toMap();
        standin::ChatAttachment attachment;
        attachment.fileRef = m_parts->chat->newId(QStringLiteral("f"));
        attachment.name = file.value(QStringLiteral("name")).toString();
        attachment.mime = file.value(QStringLiteral("mime")).toString();
        // A file given without a size gets -1, which keeps it distinct from an empty file of size
        // 0. Size and content are independent: a test can claim 5000000 bytes and supply only a
        // few.
        attachment.sizeBytes = file.value(QStringLiteral("sizeBytes"), -1).toLongLong();
        attachment.content = file.value(QStringLiteral("content")).toString().toUtf8();
        message.attachments.append(attachment);
    }
    // The id is taken from what addHistory() returns, since none was set on the message here.
    return m_parts->chat->addHistory(*channel, message).id;
}

// Reactions are grouped by emoji: if u-bo already reacted with the same one, u-ada joins that
// entry and the list becomes u-bo, u-ada. A new emoji gets its own entry. User ids are not
// compared, so call this once for each user and emoji.
void ChatScreensRig::addReaction(const QString &messageId, const QString &emoji, const QString &userId)
{
    standin::ChatChannel *channel = m_parts->chat->channelOfMessage(messageId);
    standin::ChatMessageRecord *message = channel ? channel->message(messageId) : nullptr;
    if (!message)
        return;
    for (standin::ChatReaction &reaction : message->reactions) {
        if (reaction.emoji == emoji) {
            reaction.userIds.append(userId);
            return;
        }
    }
    message->reactions.append(standin::ChatReaction{emoji, {userId}});
}

void ChatScreensRig::answerNextWithList(
    const QString &method, const QString &pattern, const QVariantList &items, int delayMs)
{
    standin::Reply reply = standin::Reply::json(QJsonArray::fromVariantList(items));
    reply.delay = std::chrono::milliseconds(delayMs);
    m_parts->service.script(method.toLatin1(), pattern, {reply});
}

// Puts a group conversation of the signed-in member and u-bo straight into the service's store,
// with a draft filed under the signed-in member only. The caller needs the returned id, as newId()
// makes it from the prefix.
QString ChatScreensRig::unheardConversationWithDraft(const QString &body, const QString &idPrefix)
{
    const QString id = m_parts->chat->newId(idPrefix);
    standin::ChatChannel &channel
        = m_parts->chat->addChannel(id, QStringLiteral("GROUP_DM"), QString(), {kAda, QStringLiteral("u-bo")});
    channel.drafts.insert(kAda, {body, QDateTime::currentDateTimeUtc()});
    return id;
}

int ChatScreensRig::typingFramesFor(const QString &conversationId) const
{
    int count = 0;
    for (const standin::StompFrame &frame : m_parts->service.realtime()->receivedFrames("SEND")) {
        if (frame.header("destination") == "/app/channel/" + conversationId.toUtf8() + "/typing")
            ++count;
    }
    return count;
}

bool ChatScreensRig::roundTrip() const
{
    // "ping" is resolved as a relative URL, so it replaces whatever follows the last slash of the
    // base: a base ending in "/v1/" gives "/v1/ping", one ending in "/v1" gives "/ping".
    return httpRoundTrip(m_parts->service.apiBaseUrl().resolved(QUrl(QStringLiteral("ping"))));
}

bool ChatScreensRig::nothingInFlight() const
{
    return m_parts->container->apiClient().rawClient().requestsInFlight() == 0;
}

bool ChatScreensRig::isMember(const QString &conversationId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(conversationId);
    return channel && channel->member(kAda);
}

QStringList ChatScreensRig::membersOf(const QString &conversationId) const
{
    QStringList ids;
    if (const standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        for (const standin::ChatMember &member : channel->members)
            ids.append(member.userId);
    }
    // Sorted so that the result does not depend on the order of joining; conversationWith() relies
    // on this when it compares whole lists. lobbyOf() keeps the stored order instead.
    ids.sort();
    return ids;
}

QString ChatScreensRig::nameOf(const QString &conversationId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(conversationId);
    return channel ? channel->name : QString();
}

QStringList ChatScreensRig::lobbyOf(const QString &conversationId) const
{
    QStringList ids;
    if (const standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        for (const standin::ChatLobbyEntry &entry : channel->lobby)
            ids.append(entry.userId);
    }
    return ids;
}

// Changes only the service's record and sends nothing to the client from here. Does nothing if the
// conversation is unknown or the signed-in member is not in it.
void ChatScreensRig::setMyRole(const QString &conversationId, const QString &role)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        if (standin::ChatMember *member = channel->member(kAda))
            member->role = role;
    }
}

// Finds a conversation with exactly these members, not merely one that includes them. The
// signed-in member is added here and must not be passed: u-bo alone looks for u-ada and u-bo,
// while passing u-ada too would list her twice and match nothing.
QString ChatScreensRig::conversationWith(const QStringList &userIds, const QString &type) const
{
    QStringList wanted = userIds;
    wanted.append(kAda);
    wanted.sort();
    for (const auto &[id, channel] : m_parts->chat->channels) {
        if (channel.type == type && membersOf(id) == wanted)
            return id;
    }
    return QString();
}

QString ChatScreensRig::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void ChatScreensRig::setClipboardText(const QString &text) const
{
    QGuiApplication::clipboard()->setText(text);
}

QString ChatScreensRig::meetingLinkOf(const QString &conversationId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(conversationId);
    if (!channel)
        return QString();
    // The passcode is preferred, and the join token stands in when there is none. An empty result
    // means that the conversation is unknown or the configuration gave no link.
    return m_parts->container->config()
        .meetingLink(channel->meetingNumber, channel->passcode.isEmpty() ? channel->joinToken : channel->passcode)
        .value_or(QString());
}

QString ChatScreensRig::messageWithText(const QString &conversationId, const QString &text) const
{
    QString found;
    if (const standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        for (const standin::ChatMessageRecord &message : channel->messages) {
            // The loop does not stop at a match, so among messages with the same text the one
            // stored last wins. Deleted messages are not skipped here, as they are in
            // threadReplies().
            if (message.body == text)
                found = message.id;
        }
    }
    return found;
}

QStringList ChatScreensRig::threadReplies(const QString &conversationId, const QString &rootId) const
{
    QStringList texts;
    if (const standin::ChatChannel *channel = m_parts->chat->channel(conversationId)) {
        for (const standin::ChatMessageRecord &message : channel->messages) {
            if (message.threadRootId == rootId && !message.deleted)
                texts.append(message.body);
        }
    }
    return texts;
}

// Takes any value that can be written as JSON, where answerNextWithList() takes only a list.
void ChatScreensRig::answerNext(const QString &method, const QString &pattern, const QVariant &body, int delayMs)
{
    // A list from QML may come as a script value.
    const QVariant plain = body.canConvert<QJSValue>() ? body.value<QJSValue>().toVariant() : body;
    standin::Reply reply = standin::Reply::json(QJsonValue::fromVariant(plain));
    reply.delay = std::chrono::milliseconds(delayMs);
    m_parts->service.script(method.toLatin1(), pattern, {reply});
}

} // namespace vesk::test

namespace vesk::test {

// Delays both the answer to a send and its live echo by the same time, which lets a test look at a
// message while it is still on its way. Lasts until reset().
void ChatScreensRig::slowSends(int delayMs)
{
    m_parts->sendDelay = std::chrono::milliseconds(delayMs);
    m_parts->chat->echoDelay = std::chrono::milliseconds(delayMs);
}

// Slows the service's answers in general, not just sends, until reset() sets the latency back to
// zero.
void ChatScreensRig::slowAnswers(int delayMs)
{
    const std::chrono::milliseconds delay(delayMs);
    m_parts->service.setAnswerLatency(delay, delay);
}

QVariantList ChatScreensRig::pollsIn(const QString &conversationId) const
{
    QList<const standin::ChatPoll *> found;
    for (const auto &[id, poll] : m_parts->chat->polls) {
        if (poll.channelId == conversationId)
            found.append(&poll);
    }
    // The store is walked in the order of its keys, not of creation, hence the sort; being stable,
    // it leaves polls created at the same moment in the order they were found. The pointers stay
    // valid because the store is not changed in this method.
    std::stable_sort(found.begin(), found.end(),
        [](const standin::ChatPoll *a, const standin::ChatPoll *b) { return a->createdAt < b->createdAt; });
    QVariantList list;
    for (const standin::ChatPoll *poll : std::as_const(found)) {
        QVariantList options;
        for (const auto &[id, label] : poll->options)
            options.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("label"), label}});
        list.append(QVariantMap{{QStringLiteral("id"), poll->id}, {QStringLiteral("question"), poll->question},
            {QStringLiteral("authorId"), poll->authorId}, {QStringLiteral("closed"), poll->closedAt.isValid()},
            {QStringLiteral("multiChoice"), poll->multiChoice}, {QStringLiteral("options"), options},
            {QStringLiteral("myVotes"), poll->votes.value(kAda)}});
    }
    return list;
}

// A poll that is already closed keeps its first closing time, and an unknown id is ignored. Only
// the stored record changes; nothing is announced from here.
void ChatScreensRig::closePollOnService(const QString &pollId)
{
    const auto found = m_parts->chat->polls.find(pollId);
    if (found != m_parts->chat->polls.end() && !found->second.closedAt.isValid())
        found->second.closedAt = QDateTime::currentDateTimeUtc();
}

// Waits up to 5 seconds for the item's window to show a new frame, and gives false on timeout or
// when the item has no window.
bool ChatScreensRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    // The spy must exist before the update is asked for, or a quick swap could be missed. update()
    // asks for a frame even when nothing in the scene has changed.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

} // namespace vesk::test
