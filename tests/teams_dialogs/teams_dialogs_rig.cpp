#include "teams_dialogs_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "await.h"
#include "call_endpoints.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/auth/session.h"
#include "identity_endpoints.h"
#include "round_trip.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_teams.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"
#include "teams_endpoints.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonValue>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {

namespace {

// Owned by start() and stop(); null before the first and after the second.
TeamsDialogsRig *g_rig = nullptr;

const QString kAda = QStringLiteral("u-ada");

// Patterns are given without the prefix, so "/teams/:t" becomes "/api/v1/teams/:t".
QString apiPattern(const QString &pattern)
{
    return QStringLiteral("/api/v1") + pattern;
}

} // namespace

// The declaration order matters: the endpoints are built on the service and on each other, and
// members are destroyed in reverse, so the client's parts go first and the service last.
struct TeamsDialogsRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    std::unique_ptr<standin::CallEndpoints> calls;
    std::unique_ptr<standin::TeamsEndpoints> teams;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
};

// The service must listen and hold its sample data before the shell opens, because the client is
// signed in against it straight away.
TeamsDialogsRig::TeamsDialogsRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    // Nothing can be tested without the service, so this ends the process instead of leaving a
    // half-built rig.
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    parts.calls = std::make_unique<standin::CallEndpoints>(parts.service, *parts.identity, *parts.chat);
    parts.teams = std::make_unique<standin::TeamsEndpoints>(parts.service, *parts.identity, *parts.chat);
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);
    SignedInShell shell = openSignedInShell(parts.service, *parts.identity, parts.folder.path(), kAda);
    parts.container = std::move(shell.container);
    parts.root = std::move(shell.root);
    parts.root->router().go(QStringLiteral("/chat"));
}

// The global scope lets go of the container before it is destroyed. Root and container then go
// while the service and its endpoints still exist.
TeamsDialogsRig::~TeamsDialogsRig()
{
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

// Does nothing when a rig exists, so create() can call it whether or not the test program has
// already done so.
void TeamsDialogsRig::start()
{
    if (!g_rig)
        g_rig = new TeamsDialogsRig(nullptr);
}

void TeamsDialogsRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

// The factory the QML engine calls for a singleton. Ownership stays with C++, since the engine
// would otherwise delete an object that stop() deletes too.
TeamsDialogsRig *TeamsDialogsRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

// The order is the point: drain, sign out, clear, seed, sign in. Signing out earlier or seeding
// later would let the old session meet the new records.
void TeamsDialogsRig::reset()
{
    Parts &parts = *m_parts;
    // Delays and scripts left by the last test go first, so that they neither hold up the wait
    // below nor answer the sign-out.
    parts.service.setAnswerLatency(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    parts.service.clearScripts();
    QCoreApplication::processEvents();
    // A late answer of the last test's dialogs must not land in the next world.
    if (!QTest::qWaitFor([this] { return nothingInFlight(); }, 15000)) {
        // The error is thrown into the calling script so that its test fails there. Returning at
        // once leaves the records and the session as they were.
        if (QJSEngine *engine = qjsEngine(this))
            engine->throwError(QStringLiteral("reset: requests of the client still unanswered after 15 s"));
        return;
    }
    await(parts.root->signOut());
    parts.chat->channels.clear();
    parts.chat->polls.clear();
    parts.chat->scheduled.clear();
    parts.chat->inviteCodes.clear();
    parts.teams->teams.clear();
    parts.teams->admin.clear();
    // One moment serves both seeds, so that their times agree.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    standin::seedSampleChat(*parts.chat, now);
    // Cleared again because seeding chat may have filled it.
    parts.chat->scheduled.clear();
    standin::seedSampleTeams(*parts.teams, *parts.chat, now);
    // Drops the sign-out and earlier traffic from the log. Requests made by the new session come
    // after this and do count in requestsTo().
    parts.service.clearRequests();
    // The tokens come straight from the service's identity part, without the sign-in screens. The
    // session has to be open before the container starts for the member.
    const auto [access, refresh] = parts.identity->signIn(kAda);
    parts.container->session().openWith(access, refresh);
    parts.container->demarrerPourLeMembre();
    // Undoes setDark() and setFrench() from an earlier test.
    parts.root->themeCubit().setDarkMode(false);
    parts.root->themeCubit().setLocaleTag(QStringLiteral("en"));
    parts.root->router().go(QStringLiteral("/chat"));
}

void TeamsDialogsRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void TeamsDialogsRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

// Gives an empty string when the item is null or not in a window.
QString TeamsDialogsRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

// Asks for a new frame and waits up to 5 seconds for it. False means either no window or no frame
// in that time.
bool TeamsDialogsRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    // The spy must exist before the update is asked for, or a quick swap could be missed.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

// Counts requests since the last reset whose path ends with the suffix: "/members" matches every
// team, "/teams/t-alpha/members" just one. The method has to be in the same case as recorded.
int TeamsDialogsRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

// Searches from the newest request back. An invalid value means that none matched.
QVariant TeamsDialogsRig::lastBody(const QString &method, const QString &suffix) const
{
    const QList<standin::Request> requests = m_parts->service.requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->method == method.toLatin1() && it->path.endsWith(suffix))
            return it->json().toVariant();
    }
    return {};
}

void TeamsDialogsRig::refuseNext(const QString &method, const QString &pattern, int status)
{
    m_parts->service.script(method.toLatin1(), apiPattern(pattern),
        {standin::Reply::failure(status, QStringLiteral("refused"), QStringLiteral("Refused"))});
}

// Queues the same dropped reply several times: with times = 3 the next three matching requests get
// no answer.
void TeamsDialogsRig::dropNext(const QString &method, const QString &pattern, int times)
{
    m_parts->service.script(
        method.toLatin1(), apiPattern(pattern), QList<standin::Reply>(times, standin::Reply::dropped()));
}

void TeamsDialogsRig::answerNext(const QString &method, const QString &pattern, const QVariant &body, int delayMs)
{
    // An object literal from QML can arrive wrapped as a QJSValue, which has to be unpacked before
    // it can become JSON.
    const QVariant plain = body.canConvert<QJSValue>() ? body.value<QJSValue>().toVariant() : body;
    standin::Reply reply = standin::Reply::json(QJsonValue::fromVariant(plain));
    reply.delay = std::chrono::milliseconds(delayMs);
    m_parts->service.script(method.toLatin1(), apiPattern(pattern), {reply});
}

// Applies to all answers until reset() sets the delay back to zero, whereas the delay of
// answerNext() belongs to one reply.
void TeamsDialogsRig::slowAnswers(int delayMs)
{
    const std::chrono::milliseconds delay(delayMs);
    m_parts->service.setAnswerLatency(delay, delay);
}

bool TeamsDialogsRig::roundTrip() const
{
    return httpRoundTrip(m_parts->service.apiBaseUrl().resolved(QUrl(QStringLiteral("ping"))));
}

// Looks at the client's own HTTP layer, not the service's log, so a request still waiting for its
// answer counts. reset() relies on this.
bool TeamsDialogsRig::nothingInFlight() const
{
    return m_parts->container->apiClient().rawClient().requestsInFlight() == 0;
}

QString TeamsDialogsRig::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

QString TeamsDialogsRig::roleOf(const QString &channelId, const QString &userId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    const standin::ChatMember *member = channel ? channel->member(userId) : nullptr;
    return member ? member->role : QString();
}

// Changes the service's record only; no request is made. An unknown channel or member is passed
// over silently.
void TeamsDialogsRig::setRole(const QString &channelId, const QString &userId, const QString &role)
{
    standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    if (standin::ChatMember *member = channel ? channel->member(userId) : nullptr)
        member->role = role;
}

// A mute whose end has passed counts as not muted, even though its time is still on the record.
bool TeamsDialogsRig::mutedOnService(const QString &channelId, const QString &userId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    const standin::ChatMember *member = channel ? channel->member(userId) : nullptr;
    return member && member->modMutedUntil.isValid() && member->modMutedUntil > QDateTime::currentDateTimeUtc();
}

// value() gives an empty record for an unknown channel, so the count is 0 and no entry is created
// by asking.
int TeamsDialogsRig::banCount(const QString &channelId) const
{
    return int(m_parts->teams->admin.value(channelId).bans.size());
}

QString TeamsDialogsRig::channelName(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    return channel ? channel->name : QString();
}

bool TeamsDialogsRig::channelExists(const QString &channelId) const
{
    return m_parts->chat->channel(channelId) != nullptr;
}

// Revoked webhooks stay in the list with "active" false, so a test can tell revoked from never
// created.
QVariantList TeamsDialogsRig::webhooksOf(const QString &channelId) const
{
    QVariantList list;
    for (const standin::WebhookRecord &webhook : m_parts->teams->admin.value(channelId).webhooks)
        list.append(QVariantMap{{QStringLiteral("targetUrl"), webhook.targetUrl},
            {QStringLiteral("active"), !webhook.revokedAt.isValid()}});
    return list;
}

// -1 stands for an unknown channel, which keeps it apart from a mask of 0.
int TeamsDialogsRig::defaultPermissionsOf(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    return channel ? channel->defaultPermissions : -1;
}

void TeamsDialogsRig::setDefaultPermissions(const QString &channelId, int mask)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(channelId))
        channel->defaultPermissions = mask;
}

} // namespace vesk::test
