#include "teams_screens_rig.h"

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
#include "features/teams/application/teams_cubit.h"
#include "identity_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "sample_teams.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"
#include "teams_endpoints.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {

namespace {

// Owned by start() and stop(); the QML engines only borrow it.
TeamsScreensRig *g_rig = nullptr;

// Both the account signed in and the user id reactAsAda() writes, so a reaction made there counts
// as the member's own.
const QString kAda = QStringLiteral("u-ada");

// A fixed moment, so every run sees the same sample world.
QDateTime sampleNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC);
}

} // namespace

// The order matters: endpoints hold on to the service and to those declared before them, and
// members are destroyed in reverse, so the client goes before its folder and the service.
struct TeamsScreensRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    std::unique_ptr<standin::CallEndpoints> calls;
    std::unique_ptr<standin::TeamsEndpoints> teams;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
};

TeamsScreensRig::TeamsScreensRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    parts.calls = std::make_unique<standin::CallEndpoints>(parts.service, *parts.identity, *parts.chat);
    parts.teams = std::make_unique<standin::TeamsEndpoints>(parts.service, *parts.identity, *parts.chat);
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);
    standin::seedSampleTeams(*parts.teams, *parts.chat, sampleNow());

    SignedInShell shell = openSignedInShell(parts.service, *parts.identity, parts.folder.path(), kAda);
    parts.container = std::move(shell.container);
    parts.root = std::move(shell.root);
    parts.root->router().go(QStringLiteral("/teams"));
    // Connected after the first go(), so the opening move to "/teams" does not emit changed.
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &TeamsScreensRig::changed);
}

// AppScope lets go of the root application first, so it never points at a destroyed one. The root
// then goes before the container.
TeamsScreensRig::~TeamsScreensRig()
{
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

void TeamsScreensRig::start()
{
    if (!g_rig)
        g_rig = new TeamsScreensRig(nullptr);
}

// Harmless without a rig, and clearing the pointer lets a later start() build a new one.
void TeamsScreensRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

TeamsScreensRig *TeamsScreensRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    // Without this the engine would own the singleton and delete it on teardown, leaving g_rig
    // dangling for the next engine and for stop().
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

QString TeamsScreensRig::location() const
{
    return m_parts->root->router().location();
}

void TeamsScreensRig::reset()
{
    Parts &parts = *m_parts;
    // Needed after withoutContainer(), which uninstalls the root but leaves it alive in m_parts.
    AppScope::instance().install(parts.root.get());
    parts.service.clearScripts();
    // The wait below returns at once when the count is zero, so events already queued run first
    // and may still start requests.
    QCoreApplication::processEvents();
    // A late answer of the last test's screens must not land in the next world.
    if (!QTest::qWaitFor([&] { return nothingInFlight(); }, 15000))
        qFatal("the client still waits for answers of the last test");
    parts.chat->channels.clear();
    parts.teams->teams.clear();
    parts.teams->admin.clear();
    standin::seedSampleChat(*parts.chat, sampleNow());
    standin::seedSampleTeams(*parts.teams, *parts.chat, sampleNow());
    // Cleared after the wait and before go(), so requestsTo() counts nothing from the previous
    // test but does count what the new navigation causes.
    parts.service.clearRequests();
    parts.root->themeCubit().setDarkMode(false);
    parts.root->themeCubit().setLocaleTag(QStringLiteral("en"));
    parts.root->router().go(QStringLiteral("/teams"));
}

void TeamsScreensRig::withoutContainer()
{
    AppScope::instance().install(nullptr);
}

void TeamsScreensRig::go(const QString &location)
{
    m_parts->root->router().go(location);
}

void TeamsScreensRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void TeamsScreensRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

QString TeamsScreensRig::saveScreenshot(QQuickItem *item, const QString &name) const
{
    // The qualifier is needed, as the member's own name hides the free function.
    return item ? test::saveScreenshot(item, name) : QString();
}

QString TeamsScreensRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

bool TeamsScreensRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    // The spy exists before the update is asked for, so the swap cannot slip by unseen. A timeout
    // gives false, as does an item without a window.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

int TeamsScreensRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        // The method is matched case by case, and the suffix must end the path: "/messages"
        // matches "/x/messages" but not "/x/messages/7".
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

void TeamsScreensRig::refuseNext(const QString &method, const QString &pattern, int status)
{
    // The list holds one reply, hence one refusal; reset() drops it if no request used it.
    m_parts->service.script(
        method.toLatin1(), pattern, {standin::Reply::failure(status, QString(), QStringLiteral("Refused"))});
}

void TeamsScreensRig::refuseNextLate(const QString &method, const QString &pattern, int status, int delayMs)
{
    m_parts->service.script(method.toLatin1(), pattern,
        {standin::Reply::failure(status, QString(), QStringLiteral("Refused"))
                .after(std::chrono::milliseconds(delayMs))});
}

bool TeamsScreensRig::nothingInFlight() const
{
    return m_parts->container->apiClient().rawClient().requestsInFlight() == 0;
}

QStringList TeamsScreensRig::textsIn(const QString &channelId) const
{
    QStringList texts;
    if (const standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        for (const standin::ChatMessageRecord &message : channel->messages)
            texts.append(message.body);
    }
    return texts;
}

QString TeamsScreensRig::lastQuoteIn(const QString &channelId) const
{
    const standin::ChatChannel *channel = m_parts->chat->channel(channelId);
    // An unknown channel, an empty one and a last message that quotes nothing all give the empty
    // string.
    return channel && !channel->messages.isEmpty() ? channel->messages.constLast().replyToId : QString();
}

QString TeamsScreensRig::messageWithText(const QString &channelId, const QString &text) const
{
    if (const standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        // Searched from the end so the newest duplicate wins: with "hi", "ok", "hi" the third
        // message's id is returned.
        for (auto it = channel->messages.crbegin(); it != channel->messages.crend(); ++it) {
            if (it->body == text)
                return it->id;
        }
    }
    return {};
}

QStringList TeamsScreensRig::reactorsOf(const QString &channelId, const QString &messageId, const QString &emoji) const
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        if (const standin::ChatMessageRecord *message = channel->message(messageId)) {
            for (const standin::ChatReaction &reaction : message->reactions) {
                if (reaction.emoji == emoji)
                    return reaction.userIds;
            }
        }
    }
    return {};
}

// Appends a separate entry even when the emoji is already listed. reactorsOf() answers from the
// first entry for an emoji, so Ada shows there when the emoji is new to the message.
void TeamsScreensRig::reactAsAda(const QString &channelId, const QString &messageId, const QString &emoji)
{
    if (standin::ChatChannel *channel = m_parts->chat->channel(channelId)) {
        if (standin::ChatMessageRecord *message = channel->message(messageId))
            message->reactions.append(standin::ChatReaction{emoji, {kAda}});
    }
}

void TeamsScreensRig::createLocalTeam(QObject *cubit, const QString &name)
{
    // Null or an object of another type does nothing; otherwise the call returns once the creation
    // has been awaited.
    if (auto *teams = qobject_cast<TeamsCubit *>(cubit))
        await(teams->createTeam(name));
}

} // namespace vesk::test
