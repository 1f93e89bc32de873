#include "app/startup/startup.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/startup/first_frame_probe.h"
#include "core/audio/ringtone.h"
#include "core/desktop/deep_link.h"
#include "core/desktop/desktop_window_ready.h"
#include "core/desktop/instance_channel_secret.h"
#include "core/desktop/single_instance.h"
#include "core/desktop/system_notifier.h"
#include "core/desktop/window_activation.h"
#include "core/platform/preferences_store.h"
#include "core/platform/secret_service_store.h"
#include "core/platform/url_scheme_registration.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTcpServer>

namespace vesk {

namespace {

const QString kTitle = QStringLiteral("QuenorVesk");

} // namespace

Startup::Startup(QStringList arguments, QObject *parent) : QObject(parent), m_arguments(std::move(arguments)) { }

Startup::~Startup()
{
    AppScope::instance().install(nullptr);
    // The screens go before what they show.
    m_engine.reset();
    m_root.reset();
    m_dependencies.reset();
}

QCoro::Task<> Startup::run()
{
    if (const std::optional<CallWindowArguments> callWindow = parseCallWindowArgs(m_arguments))
        co_await runCallWindow(*callWindow);
    else
        co_await runMain();
}

QQuickWindow *Startup::showWindow(int minimumWidth, int minimumHeight, const QString &title)
{
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Qt 6.4 does not look for modules in the resources by itself.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Vesk/App/Main.qml")));
    auto *window = m_engine->rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    if (!window)
        return nullptr;
    window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    window->setTitle(title);
    // The client draws its own title bar.
    window->setFlag(Qt::FramelessWindowHint, true);
    window->show();
    window->requestActivate();
    return window;
}

QCoro::Task<> Startup::runMain()
{
    m_inbox = std::make_unique<DeepLinkInbox>();
    if (const std::optional<QString> route = routeFromArgs(m_arguments))
        m_inbox->deliver(*route);

    m_secureStore = std::make_shared<SecretServiceStore>();
    m_server = SingleInstance::tryBind();
    std::optional<InstanceChannelSecret> secret;
    if (!m_server) {
        secret = co_await InstanceChannelSecret::load(*m_secureStore, false);
        if (secret) {
            const QStringList forwarded = m_arguments;
            if (co_await SingleInstance::forward(forwarded, *secret)) {
                QCoreApplication::exit(0);
                co_return;
            }
        }
        // Not acknowledged: an independent instance that neither listens nor registers the scheme.
        secret.reset();
    } else {
        secret = co_await InstanceChannelSecret::load(*m_secureStore, true);
    }

    QQuickWindow *window = showWindow(640, 480, kTitle);
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    DesktopWindowReady::instance().markReady();
    SystemNotifier::instance().setWindow(window);
    co_await SystemNotifier::instance().init();
    PreferencesStore preferences;
    RingtoneStore(preferences).restaurer();

    if (m_server) {
        // Registration runs on its own; its failures are logged where they happen.
        [](QString executable) -> QCoro::Task<> { co_await ensureUrlScheme(executable, deepLinkSchemeRegistration()); }(
                                   QCoreApplication::applicationFilePath());
    }
    if (m_server && secret) {
        DeepLinkInbox *inbox = m_inbox.get();
        const QPointer<QQuickWindow> target(window);
        SingleInstance::listen(
            m_server.get(),
            [inbox, target](const QStringList &forwarded) {
                if (const std::optional<QString> route = routeFromArgs(forwarded))
                    inbox->deliver(*route);
                bringWindowToFront(target);
            },
            *secret);
    }

    m_dependencies = AppDependencies::fromEnvironment(AppDependencies::Options{false, m_secureStore, std::nullopt});
    co_await m_dependencies->restaurerSession();

    m_root = std::make_unique<RootApplication>(*m_dependencies, m_inbox.get(), true);
    m_root->start();
    m_root->attachWindow(window);
    AppScope::instance().install(m_root.get());
    watchFirstFrame(window);
    // A link delivered before the application existed opens after its first frame.
    RootApplication *root = m_root.get();
    connect(
        window, &QQuickWindow::frameSwapped, root, [root] { root->ouvrirLeLien(); }, Qt::SingleShotConnection);
}

QCoro::Task<> Startup::runCallWindow(CallWindowArguments arguments)
{
    QQuickWindow *window = showWindow(560, 460, arguments.title.value_or(kTitle));
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    DesktopWindowReady::instance().markReady();
    SystemNotifier::instance().setWindow(window);
    co_await SystemNotifier::instance().init();

    m_dependencies = AppDependencies::fromEnvironment(AppDependencies::Options{true, nullptr, std::nullopt});
    co_await m_dependencies->reprendreDuRelais();

    m_root = std::make_unique<RootApplication>(
        *m_dependencies, nullptr, false, AppRouter::forCallWindow(arguments.meetingId, arguments.video));
    m_root->start();
    AppScope::instance().install(m_root.get());
    watchFirstFrame(window);
    const QPointer<QQuickWindow> target(window);
    connect(
        window, &QQuickWindow::frameSwapped, this,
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
