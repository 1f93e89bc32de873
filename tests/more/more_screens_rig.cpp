#include "more_screens_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "chat_endpoints.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/auth/session.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "more_endpoints.h"
#include "sample_chat.h"
#include "sample_data.h"
#include "screenshot.h"
#include "signed_in_shell.h"
#include "standin_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {

namespace {

MoreScreensRig *g_rig = nullptr;

} // namespace

// Members are destroyed in reverse order, so the app's root and container go before the folder
// they were opened on, and the service goes last, after the endpoints built over it.
struct MoreScreensRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    std::unique_ptr<standin::ChatEndpoints> chat;
    std::unique_ptr<standin::MoreEndpoints> more;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
};

MoreScreensRig::MoreScreensRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    parts.chat = std::make_unique<standin::ChatEndpoints>(parts.service, *parts.identity);
    parts.more = std::make_unique<standin::MoreEndpoints>(parts.service, *parts.identity);
    parts.more->seedSample();
    loadSampleWorld(parts.service, *parts.identity, *parts.chat);

    SignedInShell shell
        = openSignedInShell(parts.service, *parts.identity, parts.folder.path(), QStringLiteral("u-ada"));
    parts.container = std::move(shell.container);
    parts.root = std::move(shell.root);
    parts.root->router().go(QStringLiteral("/more"));
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &MoreScreensRig::changed);
}

MoreScreensRig::~MoreScreensRig()
{
    // AppScope lets go of the root before it is destroyed, so nothing can find it there
    // afterwards; the root then goes before the container it came with.
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

void MoreScreensRig::start()
{
    if (!g_rig)
        g_rig = new MoreScreensRig(nullptr);
}

void MoreScreensRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

MoreScreensRig *MoreScreensRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    // Without CppOwnership the engine would delete the rig with itself, and stop() would then
    // delete it a second time.
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

QString MoreScreensRig::location() const
{
    return m_parts->root->router().location();
}

void MoreScreensRig::reset()
{
    Parts &parts = *m_parts;
    // What the last test's screens still had on the way reaches the service before it is reset.
    if (!QTest::qWaitFor([this] { return nothingInFlight(); }, 15000))
        qWarning("MoreScreensRig: requests of the last test still unanswered after 15 s");
    // Scripts a test left unused go first, or they would answer the next test's requests.
    parts.service.clearScripts();
    parts.more->bots.clear();
    parts.more->seedSample();
    // The record is emptied before the return to "/more", so what the page asks on opening counts
    // for the next test.
    parts.service.clearRequests();
    parts.root->themeCubit().setDarkMode(false);
    parts.root->themeCubit().setLocaleTag(QStringLiteral("en"));
    parts.root->router().go(QStringLiteral("/more"));
}

void MoreScreensRig::go(const QString &location)
{
    m_parts->root->router().go(location);
}

void MoreScreensRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void MoreScreensRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

bool MoreScreensRig::dark() const
{
    return m_parts->root->themeCubit().state().themeMode == ThemeMode::Dark;
}

QString MoreScreensRig::localeTag() const
{
    return m_parts->root->themeCubit().state().localeTag();
}

void MoreScreensRig::addBot(
    const QString &id, const QString &name, const QStringList &scopes, const QStringList &features)
{
    m_parts->more->bots.append(
        standin::BotRecord{id, m_parts->identity->defaultWorkspace, name, scopes, features, QByteArray()});
}

QStringList MoreScreensRig::botIds() const
{
    QStringList ids;
    for (const standin::BotRecord &bot : std::as_const(m_parts->more->bots))
        ids.append(bot.id);
    return ids;
}

QString MoreScreensRig::lastIssuedToken() const
{
    return m_parts->more->lastIssuedToken;
}

// The pattern is used as given, so it needs its full path, such as "/api/v1/bots", where
// MoreRig::answerOnce adds the prefix itself.
void MoreScreensRig::answerNext(const QString &method, const QString &pattern, const QString &body, int status)
{
    m_parts->service.script(
        method.toLatin1(), pattern, {standin::Reply::text(body.toUtf8(), status, "application/json")});
}

// Paths are compared by their end: with suffix "/bots" a request to "/api/v1/bots" counts and one
// to "/api/v1/bots/b1" does not.
int MoreScreensRig::requestsTo(const QString &method, const QString &suffix) const
{
    int count = 0;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            ++count;
    }
    return count;
}

// Each match overwrites the value, so the latest request wins; the result is empty when no request
// matches or the last one lacks the key.
QString MoreScreensRig::lastQueryValue(const QString &method, const QString &suffix, const QString &key) const
{
    QString value;
    for (const standin::Request &request : m_parts->service.requests()) {
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            value = request.query.queryItemValue(key);
    }
    return value;
}

QString MoreScreensRig::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

bool MoreScreensRig::nothingInFlight() const
{
    return m_parts->container->apiClient().rawClient().requestsInFlight() == 0;
}

QString MoreScreensRig::saveWindowScreenshot(QQuickItem *item, const QString &name) const
{
    return item && item->window() ? test::saveScreenshot(item->window(), name) : QString();
}

bool MoreScreensRig::renderFrame(QQuickItem *item)
{
    QQuickWindow *window = item != nullptr ? item->window() : nullptr;
    if (window == nullptr)
        return false;
    // The spy is in place before the update is asked for, so the swap cannot be missed; no swap
    // within 5 s gives false.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(5000);
}

} // namespace vesk::test
