#include "app/startup/startup.h"

#include "app/startup/desktop_startup_steps.h"
#include "app/startup/startup_steps.h"
#include "core/desktop/deep_link.h"

#include <QLoggingCategory>
#include <QTcpServer>

namespace vesk {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "vesk.startup", QtInfoMsg)

const QString kTitle = QStringLiteral("QuenorVesk");

} // namespace

Startup::Startup(QStringList arguments, std::unique_ptr<StartupSteps> steps, QObject *parent)
    : QObject(parent),
      m_arguments(std::move(arguments)),
      m_steps(steps ? std::move(steps) : std::make_unique<DesktopStartupSteps>())
{
}

Startup::~Startup()
{
    // Later launches are no longer heard: the listener's handler holds the window and the inbox.
    m_server.reset();
}

QCoro::Task<> Startup::run()
{
    if (const std::optional<CallWindowArguments> callWindow = parseCallWindowArgs(m_arguments))
        co_await runCallWindow(*callWindow);
    else
        co_await runMain();
}

QCoro::Task<> Startup::runMain()
{
    m_inbox = std::make_unique<DeepLinkInbox>();
    if (const std::optional<QString> route = routeFromArgs(m_arguments))
        m_inbox->deliver(*route);

    m_server = m_steps->tryBindInstancePort();
    if (!m_server) {
        // Another process holds the port: nothing may be shown before it has had its chance. It
        // reads the secret only when a launch connects, so a launch that finds none makes it.
        if (const std::optional<InstanceChannelSecret> secret = co_await m_steps->loadChannelSecret(true)) {
            const QStringList forwarded = m_arguments;
            if (co_await m_steps->forwardToRunningInstance(forwarded, *secret)) {
                m_steps->exitProcess(0);
                co_return;
            }
        }
        // Not acknowledged: an independent instance that neither listens nor registers the scheme.
    }
    m_steps->readSessionAhead();

    // The window first, in its loading state: reading the session's secrets may wait on the
    // keyring (and its unlock prompt, which then shows over the window).
    if (!m_steps->showWindow(640, 480, kTitle)) {
        m_steps->exitProcess(1);
        co_return;
    }
    m_steps->markWindowReady();
    // The engine's loading thread compiles the window's content (its imports load and register
    // the controls' templates) while the main thread makes the window's first frame, which shows
    // none of it: the content is then ready about when that frame is, where it was compiled after
    // it while the main thread waited.
    m_steps->prepareWindowContent();
    co_await m_steps->nextFrame();
    m_steps->buildDependencies(false);
    if (m_steps->sessionMayBeRestored())
        co_await showRestoredSession();
    else
        co_await showSignInFirst();
    qCDebug(lcStartup) << "start-up done";
}

QCoro::Task<> Startup::showRestoredSession()
{
    // While the keyring reads the session in its own process, the engine's loading thread
    // compiles the window's content and the main thread makes it; the content shows no page until
    // the session is known: it decides the first page.
    QCoro::Task<> restoration = m_steps->restoreSession();
    co_await m_steps->windowContentPrepared();
    m_steps->runMainApplication(m_inbox.get());
    co_await restoration;
    m_steps->firstPageRouted();
    listenForSecondLaunches();
    co_await m_steps->nextFrame();
    m_steps->startMemberServices();
    co_await startDesktopServices();
}

QCoro::Task<> Startup::showSignInFirst()
{
    // Nothing here says a session was stored: the sign-in page needs nothing of the keyring,
    // whose first use (loading its library, opening an encrypted session with its daemon) would
    // compete with the making of the page. The keyring is read once the page is on screen; the
    // restoration still runs, and opens whatever it finds.
    co_await m_steps->windowContentPrepared();
    m_steps->runMainApplication(m_inbox.get());
    m_steps->firstPageRouted();
    co_await m_steps->nextFrame();
    m_steps->startMemberServices();
    listenForSecondLaunches();
    co_await m_steps->restoreSession();
    co_await startDesktopServices();
}

QCoro::Task<> Startup::startDesktopServices()
{
    // What the first page does not need waits until it is on screen.
    m_steps->startDesktopIntegration();
    co_await m_steps->initNotifications();
    m_steps->restoreRingtone();
    if (m_server)
        m_steps->registerUrlScheme();
}

void Startup::listenForSecondLaunches()
{
    // A second launch may follow as soon as the first page shows; links it forwards wait in the
    // inbox for the application.
    if (m_server)
        m_steps->listenForForwardedArguments(m_server.get(), m_inbox.get());
}

QCoro::Task<> Startup::runCallWindow(CallWindowArguments arguments)
{
    if (!m_steps->showWindow(560, 460, arguments.title.value_or(kTitle))) {
        m_steps->exitProcess(1);
        co_return;
    }
    m_steps->markWindowReady();
    co_await m_steps->nextFrame();
    m_steps->buildDependencies(true);
    co_await m_steps->takeOverRelayedCallToken();
    m_steps->runCallWindowApplication(arguments);
    co_await m_steps->nextFrame();
    co_await m_steps->initNotifications();
}

} // namespace vesk
