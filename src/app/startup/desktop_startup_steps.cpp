#include "app/startup/desktop_startup_steps.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/startup/first_frame_probe.h"
#include "app/startup/page_series_probe.h"
#include "core/async/completion.h"
#include "core/audio/ringtone.h"
#include "core/auth/stored_session_note.h"
#include "core/desktop/deep_link.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/single_instance.h"
#include "core/desktop/system_notifier.h"
#include "core/desktop/window_activation.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secret_service_store.h"
#include "core/platform/url_scheme_registration.h"
#include "design/fonts/application_fonts.h"
#include "features/meeting/window/call_window.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <coroutine>
#include <utility>

namespace vesk {

Q_LOGGING_CATEGORY(lcInstance, "vesk.instance", QtInfoMsg)

DesktopStartupSteps::DesktopStartupSteps() = default;

DesktopStartupSteps::~DesktopStartupSteps()
{
    AppScope::instance().install(nullptr);
    // What points at the window (the tray, the notifier, the call window's hooks, our own pointer)
    // lets go of it before it is deleted, rather than at the application's teardown.
    m_raiseServer.reset();
    if (m_root)
        m_root->detachWindow();
    SystemNotifier::instance().setWindow(nullptr);
    meeting::CallWindowScope::instance().fermerLaFenetre = nullptr;
    meeting::CallWindowScope::instance().ouvrirLaRoute = nullptr;
    m_window.clear();
    // The screens go before what they show.
    m_ownedWindow.reset();
    m_engine.reset();
    m_root.reset();
    m_dependencies.reset();
}

const std::shared_ptr<SecretServiceStore> &DesktopStartupSteps::secureStore()
{
    if (!m_secureStore)
        m_secureStore = std::make_shared<SecretServiceStore>();
    return m_secureStore;
}

std::unique_ptr<QTcpServer> DesktopStartupSteps::tryBindInstancePort()
{
    return SingleInstance::tryBind();
}

QCoro::Task<std::optional<InstanceChannelSecret>> DesktopStartupSteps::loadChannelSecret(bool create)
{
    co_return co_await InstanceChannelSecret::load(*secureStore(), create);
}

QCoro::Task<bool> DesktopStartupSteps::forwardToRunningInstance(QStringList arguments, InstanceChannelSecret secret)
{
    co_return co_await SingleInstance::forward(arguments, secret);
}

void DesktopStartupSteps::exitProcess(int code)
{
    QCoreApplication::exit(code);
}

void DesktopStartupSteps::readSessionAhead()
{
    if (StoredSessionNote().sessionMayBeStored())
        secureStore()->readAhead(secure_keys::refreshToken);
}

bool DesktopStartupSteps::showWindow(int minimumWidth, int minimumHeight, QString title)
{
    m_fonts = std::make_unique<BackgroundFontRegistration>();
    // A plain engine: the application engine's file selector looks up every QML file and picture
    // the window loads for variants, which the client has none of.
    m_engine = std::make_unique<QQmlEngine>();
    QObject::connect(m_engine.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(m_engine.get(), &QQmlEngine::exit, qApp, &QCoreApplication::exit, Qt::QueuedConnection);
    // Qt 6.4 does not look for modules in the resources by itself.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    QObject *made = main.create();
    m_ownedWindow.reset(qobject_cast<QQuickWindow *>(made));
    if (!m_ownedWindow) {
        delete made;
        qWarning().noquote() << "the main window could not be made:" << main.errorString();
        return false;
    }
    m_window = m_ownedWindow.get();
    m_window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    m_window->setTitle(title);
    // The client draws its own title bar.
    m_window->setFlag(Qt::FramelessWindowHint, true);
    watchWindowStart(m_window);
    m_window->show();
    m_window->requestActivate();
    return true;
}

void DesktopStartupSteps::prepareWindowContent()
{
    // The window's loader later asks the engine for the same address and finds it compiled.
    // Asked as the window is shown: the loading thread compiles while the main thread makes the
    // window's first frame, builds the container and waits on the keyring's replies.
    const QUrl content = m_window ? m_window->property("contentUrl").toUrl() : QUrl();
    if (content.isValid())
        m_contentInPreparation = std::make_unique<QQmlComponent>(m_engine.get(), content, QQmlComponent::Asynchronous);
}

void DesktopStartupSteps::finishFontRegistration()
{
    if (!m_fonts)
        return;
    const QStringList failed = m_fonts->finish();
    if (!failed.isEmpty())
        qWarning("Fonts that could not be loaded: %s", qPrintable(failed.join(QStringLiteral(", "))));
    // Each registered face told the window, from the registering thread, that the font database
    // changed. Taken now, while the window shows no text, those notices cost nothing; taken after
    // the content is made, they would lay out all of its texts again.
    if (m_window)
        QCoreApplication::sendPostedEvents(m_window, QEvent::MetaCall);
}

QCoro::Task<> DesktopStartupSteps::windowContentPrepared()
{
    while (m_contentInPreparation && m_contentInPreparation->isLoading())
        co_await nextSignal(m_contentInPreparation.get(), &QQmlComponent::statusChanged);
}

void DesktopStartupSteps::markWindowReady()
{
    DesktopWindowReady::instance().markReady();
}

namespace {

constexpr std::chrono::milliseconds kFrameWait{1500};

// Resumes its one waiter after the window's next frame, from the event loop rather than from
// inside the frame's signal. A window that shows nothing (hidden, never exposed) must not hold up
// the start: after a while the waiter goes on anyway. Either way it is resumed once.
struct NextFrame {
    QPointer<QQuickWindow> window;

    bool await_ready() const noexcept { return !window; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        const auto resumed = std::make_shared<bool>(false);
        const auto resumeOnce = [waiter, resumed] {
            if (std::exchange(*resumed, true))
                return;
            QMetaObject::invokeMethod(
                qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(window, &QQuickWindow::frameSwapped, qApp, resumeOnce, Qt::SingleShotConnection);
        QTimer::singleShot(kFrameWait, qApp, resumeOnce);
        window->update();
    }
    void await_resume() const noexcept { }
};

} // namespace

QCoro::Task<> DesktopStartupSteps::nextFrame()
{
    // A named awaiter: g++ 12 destroys a temporary written inside a co_await expression twice,
    // and this one's window guard dropped the window's shared guard count one too far at every
    // call, so the last guard to go at the close read freed memory.
    NextFrame frame{m_window};
    co_await frame;
}

QCoro::Task<> DesktopStartupSteps::initNotifications()
{
    SystemNotifier::instance().setWindow(m_window);
    co_await SystemNotifier::instance().init();
}

void DesktopStartupSteps::restoreRingtone()
{
    PreferencesStore preferences;
    RingtoneStore(preferences).restaurer();
}

void DesktopStartupSteps::registerUrlScheme()
{
    // Its failures are logged where they happen.
    [](QString executable) -> QCoro::Task<> { co_await ensureUrlScheme(executable, deepLinkSchemeRegistration()); }(
                               QCoreApplication::applicationFilePath());
}

void DesktopStartupSteps::listenForForwardedArguments(QTcpServer *server, DeepLinkInbox *inbox)
{
    const QPointer<QQuickWindow> target(m_window);
    // The store, not these steps: a read in flight may outlive them at exit.
    const std::shared_ptr<PlatformSecureStore> store = secureStore();
    SingleInstance::listen(
        server,
        [inbox, target](const QStringList &forwarded) {
            const std::optional<QString> route = routeFromArgs(forwarded);
            // Never the arguments themselves: a link may carry a meeting's passcode.
            qCDebug(lcInstance) << "a second launch forwarded its arguments," << (route ? "routed" : "no route");
            if (route)
                inbox->deliver(*route);
            bringWindowToFront(target);
        },
        [store] { return InstanceChannelSecret::load(*store, false); });
}

void DesktopStartupSteps::buildDependencies(bool detachedCallWindow)
{
    // The call window keeps no secrets of its own: its token is relayed by the main window.
    std::shared_ptr<PlatformSecureStore> store = detachedCallWindow ? nullptr : secureStore();
    m_dependencies
        = AppDependencies::fromEnvironment(AppDependencies::Options{detachedCallWindow, store, std::nullopt});
}

QCoro::Task<> DesktopStartupSteps::restoreSession()
{
    co_await m_dependencies->restaurerSession();
}

bool DesktopStartupSteps::sessionMayBeRestored()
{
    return m_dependencies && m_dependencies->sessionMayBeRestored();
}

QCoro::Task<> DesktopStartupSteps::takeOverRelayedCallToken()
{
    co_await m_dependencies->reprendreDuRelais();
}

void DesktopStartupSteps::runMainApplication(DeepLinkInbox *inbox)
{
    finishFontRegistration();
    m_root = std::make_unique<RootApplication>(*m_dependencies, inbox, true);
    m_root->holdMemberStart();
    m_root->start();
    AppScope::instance().install(m_root.get());
    m_contentInPreparation.reset();
    // Leaving a meeting in the main window opens the meeting's return route.
    AppRouter *router = &m_root->router();
    meeting::CallWindowScope::instance().ouvrirLaRoute = [router](const QString &route) { router->go(route); };
    // A link delivered before the application existed opens after its first frame.
    RootApplication *root = m_root.get();
    QObject::connect(
        m_window, &QQuickWindow::frameSwapped, root, [root] { root->ouvrirLeLien(); }, Qt::SingleShotConnection);
}

void DesktopStartupSteps::firstPageRouted()
{
    watchFirstPageFrame(m_window);
    if (m_root)
        PageSeriesProbe::startIfAsked(m_window, &m_root->router());
}

void DesktopStartupSteps::startMemberServices()
{
    if (m_root)
        m_root->releaseMemberStart();
}

void DesktopStartupSteps::startDesktopIntegration()
{
    if (m_root)
        m_root->attachWindow(m_window);
}

void DesktopStartupSteps::runCallWindowApplication(CallWindowArguments arguments)
{
    finishFontRegistration();
    // Marked before any screen exists: leaving the meeting closes this window, which ends the
    // process; a second request for the meeting brings the window to the front.
    meeting::CallWindowScope &scope = meeting::CallWindowScope::instance();
    scope.markCallWindow();
    scope.setOpenedMeeting(arguments.meetingId, arguments.title);
    const QPointer<QQuickWindow> target(m_window);
    scope.fermerLaFenetre = [target] {
        if (target)
            target->close();
    };
    m_raiseServer = std::make_unique<meeting::CallWindowRaiseServer>(m_window);
    m_root = std::make_unique<RootApplication>(
        *m_dependencies, nullptr, false, AppRouter::forCallWindow(arguments.meetingId, arguments.video));
    m_root->start();
    AppScope::instance().install(m_root.get());
    watchFirstPageFrame(m_window);
    QObject::connect(
        m_window, &QQuickWindow::frameSwapped, m_root.get(),
        [target] {
            if (!target || !desktopWindowReady())
                return;
            target->resize(1120, 720);
            if (const QScreen *screen = target->screen())
                target->setPosition(screen->availableGeometry().center() - QPoint(560, 360));
        },
        Qt::SingleShotConnection);
}

} // namespace vesk
