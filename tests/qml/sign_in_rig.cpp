#include "sign_in_rig.h"

#include "app/di/app_dependencies.h"
#include "app/di/app_scope.h"
#include "app/router/app_router.h"
#include "app/shell/root_application.h"
#include "app/theme/theme_cubit.h"
#include "await.h"
#include "core/auth/session.h"
#include "core/platform/in_memory_secure_store.h"
#include "identity_endpoints.h"
#include "round_trip.h"
#include "sample_data.h"
#include "screenshot.h"
#include "standin_service.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace vesk::test {

namespace {

// Owned here and deleted by stop alone; the QML engines only borrow it.
SignInRig *g_rig = nullptr;

// Everything the process printed since the last reset; the previous handler still gets it all.
QStringList g_printed;
QtMessageHandler g_previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_printed.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

const QString kLoginPath = QStringLiteral("/api/v1/auth/login");

} // namespace

// Members are destroyed in reverse order, so the service, which the endpoints refer to, must stay
// declared first.
struct SignInRig::Parts {
    standin::StandInService service;
    std::unique_ptr<standin::IdentityEndpoints> identity;
    QTemporaryDir folder;
    std::unique_ptr<AppDependencies> container;
    std::unique_ptr<RootApplication> root;
    int signInAnswersDue = 0;
};

SignInRig::SignInRig(QObject *parent) : QObject(parent), m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    if (!parts.service.start())
        qFatal("the stand-in could not listen");
    parts.identity = std::make_unique<standin::IdentityEndpoints>(parts.service);
    QObject::connect(&parts.service, &standin::StandInService::answerDue, this, [&parts](const QString &path) {
        if (path == kLoginPath)
            ++parts.signInAnswersDue;
    });
    QString problem;
    if (!standin::loadSampleAccounts(*parts.identity,
            qEnvironmentVariable("VESK_SOURCE_DIR") + QStringLiteral("/tests/support/sample"), &problem))
        qFatal("sample accounts: %s", qPrintable(problem));

    // The address reaches the container through the environment, so it must be set before
    // fromEnvironment runs; it is removed afterwards so that nothing later in the process picks it
    // up.
    qputenv("VESK_API_BASE_URL", parts.service.apiBaseUrl().toString().toUtf8());
    parts.container = AppDependencies::fromEnvironment(
        AppDependencies::Options{false, std::make_shared<InMemorySecureStore>(), parts.folder.path()});
    qunsetenv("VESK_API_BASE_URL");
    parts.root = std::make_unique<RootApplication>(*parts.container, nullptr, true);
    parts.root->start();
    AppScope::instance().install(parts.root.get());

    connect(&parts.container->session(), &Session::changed, this, &SignInRig::changed);
    connect(&parts.root->router(), &AppRouter::locationChanged, this, &SignInRig::changed);
    // Installed last, so messages printed during start-up are not captured.
    g_previousHandler = qInstallMessageHandler(recordMessage);
}

SignInRig::~SignInRig()
{
    // Teardown runs against the order of construction: messages go back to the earlier handler,
    // the scope lets go of the root before it is deleted, and the root goes before the container
    // it was built on.
    qInstallMessageHandler(g_previousHandler);
    AppScope::instance().install(nullptr);
    m_parts->root.reset();
    m_parts->container.reset();
}

void SignInRig::start()
{
    if (!g_rig)
        g_rig = new SignInRig(nullptr);
}

void SignInRig::stop()
{
    delete g_rig;
    g_rig = nullptr;
}

SignInRig *SignInRig::create(QQmlEngine *, QJSEngine *)
{
    start();
    // Without this the engine would delete the singleton on its own shutdown, leaving g_rig
    // dangling for the next engine and for stop.
    QJSEngine::setObjectOwnership(g_rig, QJSEngine::CppOwnership);
    return g_rig;
}

bool SignInRig::signedIn() const
{
    return m_parts->container->session().isOpen();
}

QString SignInRig::userId() const
{
    return m_parts->container->ownUserId();
}

QString SignInRig::location() const
{
    return m_parts->root->router().location();
}

void SignInRig::reset()
{
    Parts &parts = *m_parts;
    // A whole sign-out: the live link and the device credential of an earlier test would
    // otherwise open a session again behind the next one.
    await(parts.root->signOut());
    parts.identity->failedLogins.clear();
    parts.identity->lockedUntil.clear();
    parts.identity->maxFailedLogins = 5;
    parts.identity->loginDelay = std::chrono::milliseconds(0);
    // Cleared after the sign-out, so that requests it sent do not count towards the next test.
    parts.service.clearScripts();
    parts.service.clearRequests();
    parts.signInAnswersDue = 0;
    parts.root->themeCubit().setDarkMode(false);
    parts.root->themeCubit().setLocaleTag(QStringLiteral("en"));
    g_printed.clear();
}

// A negative retryAfter leaves the header out, while 0 still sends "Retry-After: 0".
void SignInRig::refuseNextSignIn(int status, const QString &code, const QString &message, int retryAfter)
{
    standin::Reply reply = standin::Reply::failure(status, code, message);
    if (retryAfter >= 0)
        reply.withHeader("Retry-After", QByteArray::number(retryAfter));
    m_parts->service.script("POST", kLoginPath, {reply});
}

void SignInRig::dropNextSignIns(int count)
{
    m_parts->service.script("POST", kLoginPath, QList<standin::Reply>(count, standin::Reply::dropped()));
}

void SignInRig::setSignInDelay(int milliseconds)
{
    m_parts->identity->loginDelay = std::chrono::milliseconds(milliseconds);
}

void SignInRig::setMaxFailedSignIns(int count)
{
    m_parts->identity->maxFailedLogins = count;
}

int SignInRig::signInRequests() const
{
    return int(m_parts->service.requestsTo("POST", kLoginPath).size());
}

// Counts answerDue signals for the login path rather than requests received, so it can lag behind
// signInRequests.
int SignInRig::signInAnswersDue() const
{
    return m_parts->signInAnswersDue;
}

bool SignInRig::roundTrip() const
{
    // Relative resolution replaces whatever follows the last slash: a base ending in "/v1/" gives
    // "/v1/ping", one ending in "/v1" loses that segment.
    return httpRoundTrip(m_parts->service.apiBaseUrl().resolved(QUrl(QStringLiteral("ping"))));
}

QVariantMap SignInRig::lastSignInBody() const
{
    const QList<standin::Request> sent = m_parts->service.requestsTo("POST", kLoginPath);
    // With several attempts logged the latest one counts; with none the map is empty.
    return sent.isEmpty() ? QVariantMap() : sent.last().json().toObject().toVariantMap();
}

int SignInRig::deviceTokensIssued() const
{
    // Counts the requests received, whatever the service answered.
    return int(m_parts->service.requestsTo("POST", QStringLiteral("/api/v1/users/me/app-tokens")).size());
}

// Matches a case-sensitive part of any message since the last reset; an empty text matches once
// anything was captured.
bool SignInRig::printed(const QString &text) const
{
    for (const QString &message : std::as_const(g_printed)) {
        if (message.contains(text))
            return true;
    }
    return false;
}

void SignInRig::setDark(bool dark)
{
    m_parts->root->themeCubit().setDarkMode(dark);
}

void SignInRig::setFrench(bool french)
{
    m_parts->root->themeCubit().setLocaleTag(french ? QStringLiteral("fr") : QStringLiteral("en"));
}

QString SignInRig::saveScreenshot(QQuickItem *item, const QString &name) const
{
    return item ? test::saveScreenshot(item, name) : QString();
}

} // namespace vesk::test
