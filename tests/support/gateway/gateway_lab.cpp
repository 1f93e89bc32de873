/*
 * Sets up a Janus video-room gateway for a test and takes it down again. start() runs a list of ip
 * commands, writes the configuration into a temporary folder, launches Janus in the gateway
 * namespace, moves the calling thread into the client namespace and then polls over HTTP. The
 * order matters, since later stages use what earlier ones made. A stage that fails calls stop(),
 * which copes with a partly built lab and may be called again. The temporary folder also holds the
 * logs and the TURN server's files, so startTurnServer() needs a start() that has succeeded.
 */
#include "gateway_lab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

namespace vesk::test {

namespace {

// The pattern in removeStaleNamespaces() spells this prefix out again, so the two must change
// together.
const QString prefix = QStringLiteral("vk");

// Looks for the video-room plugin itself: first one level below /usr/lib, where multiarch systems
// keep it (such as /usr/lib/x86_64-linux-gnu/janus), then in /usr/lib/janus. An empty result means
// it is in neither place, and unavailableReason() reports that as a missing package.
QString janusLibraryFolder()
{
    const QStringList candidates = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &candidate : candidates) {
        const QString folder = QStringLiteral("/usr/lib/%1/janus").arg(candidate);
        if (QFile::exists(folder + QStringLiteral("/plugins/libjanus_videoroom.so")))
            return folder;
    }
    if (QFile::exists(QStringLiteral("/usr/lib/janus/plugins/libjanus_videoroom.so")))
        return QStringLiteral("/usr/lib/janus");
    return {};
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

} // namespace

// With process id 4321 the names are vkg4321 and vkc4321. They also name the two veth ends, so
// they must stay within the 15 characters Linux allows for an interface name.
GatewayLab::GatewayLab()
    : m_gatewayNamespace(QStringLiteral("%1g%2").arg(prefix).arg(QCoreApplication::applicationPid())),
      m_clientNamespace(QStringLiteral("%1c%2").arg(prefix).arg(QCoreApplication::applicationPid()))
{
}

GatewayLab::~GatewayLab()
{
    stop();
}

QString GatewayLab::unavailableReason()
{
    if (geteuid() != 0)
        return QStringLiteral("the media tests need root to make network namespaces");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("the media tests need the ip tool (iproute2)");
    if (QStandardPaths::findExecutable(QStringLiteral("janus")).isEmpty() || janusLibraryFolder().isEmpty())
        return QStringLiteral("the media tests need the janus package");
    return {};
}

// Runs one ip command to its end. `reason` may be null, which stop() uses so that its cleanup does
// not overwrite the reason of the failure that led to it.
bool GatewayLab::run(const QStringList &arguments, QString *reason)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), arguments);
    // A program that cannot be started also ends up here, because waitForFinished() then returns
    // false.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (reason)
            *reason = QStringLiteral("ip %1 failed: %2")
                          .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()).trimmed());
        return false;
    }
    return true;
}

void GatewayLab::removeStaleNamespaces()
{
    // Namespaces left by a run that died: their process id is in the name.
    QProcess list;
    list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    if (!list.waitForFinished(5000))
        return;
    // A listed line can carry more than the name, such as "vkg4321 (id: 0)"; this captures 4321
    // from it, and section() below keeps just vkg4321 for the delete.
    static const QRegularExpression ours(QStringLiteral("^vk[gc](\\d+)\\b"));
    for (const QString &line : QString::fromLocal8Bit(list.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = ours.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // A process id that still exists may be another test run using its lab, so its namespaces
        // stay. If the id has been reused by some other program, the leftovers wait for a later
        // run.
        if (pid == QCoreApplication::applicationPid() || QFile::exists(QStringLiteral("/proc/%1").arg(pid)))
            continue;
        QProcess::execute(
            QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), line.trimmed().section(u' ', 0, 0)});
    }
}

// noNamespaces makes the caller's macro skip the test, while failed makes it fail. Hence trouble
// with the ip commands or with entering the namespace gives the first, and trouble with the
// configuration or the gateway gives the second.
GatewayLab::Outcome GatewayLab::start(QString *reason)
{
    const QString missing = unavailableReason();
    if (!missing.isEmpty()) {
        *reason = missing;
        return Outcome::noNamespaces;
    }
    removeStaleNamespaces();
    const QString gatewayLink = m_gatewayNamespace;
    const QString clientLink = m_clientNamespace;
    const QString g = m_gatewayNamespace;
    const QString c = m_clientNamespace;
    // Set before the first command, so that stop() also deletes the namespaces when a later step
    // fails halfway. Deleting one that was never made just fails, and stop() ignores that.
    m_namespacesMade = true;
    // The veth pair is made in the current namespace and its ends are then moved. Addresses and
    // "up" come after the move, because an interface loses both when it changes namespace. Both
    // addresses lie in the same /24, so the two sides reach each other without a route.
    const QList<QStringList> steps = {
        {QStringLiteral("netns"), QStringLiteral("add"), g},
        {QStringLiteral("netns"), QStringLiteral("add"), c},
        {QStringLiteral("link"), QStringLiteral("add"), gatewayLink, QStringLiteral("type"), QStringLiteral("veth"),
            QStringLiteral("peer"), QStringLiteral("name"), clientLink},
        {QStringLiteral("link"), QStringLiteral("set"), gatewayLink, QStringLiteral("netns"), g},
        {QStringLiteral("link"), QStringLiteral("set"), clientLink, QStringLiteral("netns"), c},
        {QStringLiteral("-n"), g, QStringLiteral("addr"), QStringLiteral("add"),
            gatewayAddress() + QStringLiteral("/24"), QStringLiteral("dev"), gatewayLink},
        {QStringLiteral("-n"), c, QStringLiteral("addr"), QStringLiteral("add"),
            clientAddress() + QStringLiteral("/24"), QStringLiteral("dev"), clientLink},
        {QStringLiteral("-n"), g, QStringLiteral("link"), QStringLiteral("set"), gatewayLink, QStringLiteral("up")},
        {QStringLiteral("-n"), c, QStringLiteral("link"), QStringLiteral("set"), clientLink, QStringLiteral("up")},
        {QStringLiteral("-n"), g, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
            QStringLiteral("up")},
        {QStringLiteral("-n"), c, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
            QStringLiteral("up")},
    };
    for (const QStringList &step : steps) {
        if (!run(step, reason)) {
            stop();
            return Outcome::noNamespaces;
        }
    }
    if (!writeConfiguration(reason)) {
        stop();
        return Outcome::failed;
    }
    // Needs the folder made by writeConfiguration(), for the configuration as well as for the log.
    if (!startGatewayProcess(reason)) {
        stop();
        return Outcome::failed;
    }
    // Must come before the first request: a socket belongs to the namespace its thread is in when
    // it is created, and the gateway's address is reachable only over the veth pair.
    if (!enterClientNamespace(reason)) {
        stop();
        return Outcome::noNamespaces;
    }
    if (!waitUntilAnswering(reason)) {
        stop();
        return Outcome::failed;
    }
    return Outcome::started;
}

// Shared by start() and restartGateway(). It reports only that the process was launched;
// waitUntilAnswering() finds out whether the gateway works.
bool GatewayLab::startGatewayProcess(QString *reason)
{
    m_gateway = std::make_unique<QProcess>();
    // Appending lets both streams share one file and keeps the log from before a restart.
    m_gateway->setStandardOutputFile(gatewayLog(), QIODevice::Append);
    m_gateway->setStandardErrorFile(gatewayLog(), QIODevice::Append);
    const QString config = m_folder->path();
    // ip netns exec replaces itself with the command it is given, so m_gateway is Janus itself and
    // kill() or terminate() reaches it directly.
    m_gateway->start(QStringLiteral("ip"),
        {QStringLiteral("netns"), QStringLiteral("exec"), m_gatewayNamespace, QStringLiteral("janus"),
            QStringLiteral("-F"), config, QStringLiteral("-C"), config + QStringLiteral("/janus.jcfg")});
    if (!m_gateway->waitForStarted(5000)) {
        *reason = QStringLiteral("the gateway did not start");
        return false;
    }
    return true;
}

bool GatewayLab::restartGateway(QString *reason)
{
    if (!m_gateway) {
        *reason = QStringLiteral("the gateway is not running");
        return false;
    }
    // Waiting for the old process to end frees its port before the new one binds to it. The
    // configuration files are left as they are, so the rooms come back under the same numbers.
    m_gateway->kill();
    m_gateway->waitForFinished(5000);
    m_gateway.reset();
    return startGatewayProcess(reason) && waitUntilAnswering(reason);
}

bool GatewayLab::hasTurnServer()
{
    return !QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty();
}

// Must follow a successful start(): the server runs in the gateway's namespace, where the fixed
// port 3478 cannot clash with a server on the host, and keeps its files in m_folder.
bool GatewayLab::startTurnServer(const QString &user, const QString &password, quint16 *port, QString *reason)
{
    if (!hasTurnServer()) {
        *reason = QStringLiteral("the TURN tests need the coturn package");
        return false;
    }
    *port = 3478;
    m_turnServer = std::make_unique<QProcess>();
    m_turnServer->setProcessChannelMode(QProcess::MergedChannels);
    m_turnServer->setStandardOutputFile(m_folder->filePath(QStringLiteral("turn.log")));
    const QString address = gatewayAddress();
    // The -n option makes coturn ignore configuration files, so these arguments decide how it
    // runs. The process id file and user database go into the temporary folder rather than to
    // system paths. The relay ports, 49152 to 49300, lie outside the gateway's own media range of
    // 20000 to 40000.
    m_turnServer->start(QStringLiteral("ip"),
        {QStringLiteral("netns"), QStringLiteral("exec"), m_gatewayNamespace, QStringLiteral("turnserver"),
            QStringLiteral("-n"), QStringLiteral("--listening-ip=") + address, QStringLiteral("--relay-ip=") + address,
            QStringLiteral("--listening-port=%1").arg(*port), QStringLiteral("--lt-cred-mech"),
            QStringLiteral("--user=%1:%2").arg(user, password), QStringLiteral("--realm=vesk.test"),
            QStringLiteral("--no-tls"), QStringLiteral("--no-dtls"), QStringLiteral("--no-cli"),
            QStringLiteral("--log-file=stdout"), QStringLiteral("--min-port=49152"), QStringLiteral("--max-port=49300"),
            QStringLiteral("--pidfile=") + m_folder->filePath(QStringLiteral("turn.pid")),
            QStringLiteral("--userdb=") + m_folder->filePath(QStringLiteral("turndb"))});
    if (!m_turnServer->waitForStarted(5000)) {
        *reason = QStringLiteral("the TURN server did not start");
        return false;
    }
    // It listens within a few tens of milliseconds; its log says when.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // Opened afresh on each pass to read the whole log so far.
        QFile log(m_folder->filePath(QStringLiteral("turn.log")));
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("(auth thread)"))
            return true;
        if (m_turnServer->state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    *reason
        = QStringLiteral("the TURN server did not come up; see %1").arg(m_folder->filePath(QStringLiteral("turn.log")));
    return false;
}

// Starts a new folder on each call, which deletes the previous one with its logs. Janus gets this
// folder as its whole configuration, so nothing from the system's own Janus setup is read.
bool GatewayLab::writeConfiguration(QString *reason)
{
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        *reason = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_folder->path();
    // Not empty here, since start() has already gone through unavailableReason().
    const QString library = janusLibraryFolder();
    // Only the video room plugin and the HTTP transport: folders holding just those two.
    for (const QString &folder :
        {QStringLiteral("plugins"), QStringLiteral("transports"), QStringLiteral("events"), QStringLiteral("loggers")})
        QDir(root).mkpath(folder);
    QFile::link(library + QStringLiteral("/plugins/libjanus_videoroom.so"),
        root + QStringLiteral("/plugins/libjanus_videoroom.so"));
    QFile::link(library + QStringLiteral("/transports/libjanus_http.so"),
        root + QStringLiteral("/transports/libjanus_http.so"));

    // %1 is the folder, %2 the interface ICE is limited to (the veth end has the same name as the
    // namespace) and %3 the log level. A level of 6 in VESK_GATEWAY_DEBUG_LEVEL is used as it is;
    // unset, zero, negative or non-numeric values give 4.
    const QString janus = QStringLiteral(R"(general: {
  configs_folder = "%1"
  plugins_folder = "%1/plugins"
  transports_folder = "%1/transports"
  events_folder = "%1/events"
  loggers_folder = "%1/loggers"
  debug_level = %3
  session_timeout = 60
}
media: {
  rtp_port_range = "20000-40000"
}
nat: {
  nice_debug = false
  ice_enforce_list = "%2"
}
plugins: {
}
transports: {
}
)")
                              .arg(root, m_gatewayNamespace)
                              .arg(qEnvironmentVariableIntValue("VESK_GATEWAY_DEBUG_LEVEL") > 0
                                      ? qEnvironmentVariableIntValue("VESK_GATEWAY_DEBUG_LEVEL")
                                      : 4);
    const QString http = QStringLiteral(R"(general: {
  json = "compact"
  base_path = "/janus"
  http = true
  port = %1
  ip = "%2"
  https = false
}
admin: {
  admin_http = false
}
)")
                             .arg(m_port)
                             .arg(gatewayAddress());
    // Someone speaks when the average level of half a second of their audio (25 packets) is above
    // -25 dBov. Our sender marks silence at about -60 dBov, so a bound as low as that would take
    // a muted member for a speaker.
    QString videoroom = QStringLiteral("general: {\n}\n");
    // Room numbers come from room(), so with 24 rooms the sections run from room-4200 to
    // room-4223.
    for (int index = 0; index < roomCount; ++index) {
        videoroom += QStringLiteral(R"(room-%1: {
  description = "lab room %1"
  publishers = 16
  audiocodec = "opus"
  videocodec = "vp8"
  audiolevel_event = true
  audio_active_packets = 25
  audio_level_average = 25
}
)")
                         .arg(room(index));
    }
    if (!writeFile(root + QStringLiteral("/janus.jcfg"), janus)
        || !writeFile(root + QStringLiteral("/janus.transport.http.jcfg"), http)
        || !writeFile(root + QStringLiteral("/janus.plugin.videoroom.jcfg"), videoroom)) {
        *reason = QStringLiteral("cannot write the gateway configuration");
        return false;
    }
    return true;
}

// setns() moves the calling thread, and threads it creates later inherit the namespace; threads
// that already run stay where they were.
bool GatewayLab::enterClientNamespace(QString *reason)
{
    const QString path = QStringLiteral("/var/run/netns/") + m_clientNamespace;
    const int target = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // Opened before the move, because afterwards this path would name the client namespace. On
    // failure the descriptor stays in m_homeNamespace, and stop() closes it through
    // leaveClientNamespace().
    m_homeNamespace = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (target < 0 || m_homeNamespace < 0 || ::setns(target, CLONE_NEWNET) != 0) {
        *reason = QStringLiteral("cannot enter the client namespace");
        if (target >= 0)
            ::close(target);
        return false;
    }
    ::close(target);
    return true;
}

void GatewayLab::leaveClientNamespace()
{
    // Makes a second call, or a call without an earlier move, do nothing.
    if (m_homeNamespace < 0)
        return;
    ::setns(m_homeNamespace, CLONE_NEWNET);
    ::close(m_homeNamespace);
    m_homeNamespace = -1;
}

// Polls /janus/info until a request succeeds, for about ten seconds. An HTTP error status counts
// as not ready, just like a refused connection.
bool GatewayLab::waitUntilAnswering(QString *reason)
{
    QNetworkAccessManager network;
    const QDeadlineTimer deadline(10000);
    QUrl info = gatewayUrl();
    info.setPath(info.path() + QStringLiteral("/info"));
    while (!deadline.hasExpired()) {
        // The event loop run for each request also lets QProcess notice that its child has ended,
        // so a gateway that rejects its configuration is reported here without waiting for the
        // deadline.
        if (m_gateway->state() == QProcess::NotRunning) {
            *reason = QStringLiteral("the gateway stopped at start; see %1").arg(gatewayLog());
            return false;
        }
        QNetworkRequest request(info);
        // Without this limit one request that gets no answer could hold the loop below past the
        // deadline, which is only checked between requests.
        request.setTransferTimeout(1000);
        QNetworkReply *reply = network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (ok)
            return true;
        QThread::msleep(50);
    }
    *reason = QStringLiteral("the gateway did not answer; see %1").arg(gatewayLog());
    return false;
}

// Leaves m_folder in place, so gatewayLog() still names an existing file after a failed start; the
// folder goes with the lab or at the next start().
void GatewayLab::stop()
{
    // Kept for people to read after a failed run.
    if (m_folder && qEnvironmentVariableIsSet("VESK_TEST_OUTPUT_DIR")) {
        const QString folder = qEnvironmentVariable("VESK_TEST_OUTPUT_DIR") + QStringLiteral("/gateway");
        QDir().mkpath(folder);
        // QFile::copy() does not overwrite, so an earlier copy under this name has to go first.
        QFile::remove(folder + QStringLiteral("/") + m_gatewayNamespace + QStringLiteral(".log"));
        QFile::copy(gatewayLog(), folder + QStringLiteral("/") + m_gatewayNamespace + QStringLiteral(".log"));
    }
    if (m_turnServer) {
        m_turnServer->terminate();
        if (!m_turnServer->waitForFinished(3000)) {
            m_turnServer->kill();
            m_turnServer->waitForFinished(3000);
        }
        m_turnServer.reset();
    }
    if (m_gateway) {
        if (m_gateway->state() != QProcess::NotRunning) {
            m_gateway->terminate();
            if (!m_gateway->waitForFinished(3000)) {
                m_gateway->kill();
                m_gateway->waitForFinished(3000);
            }
        }
        m_gateway.reset();
    }
    // Comes after both servers have ended and before the deletes: a namespace lives on while a
    // process is still inside it, even once its name is gone.
    leaveClientNamespace();
    if (m_namespacesMade) {
        run({QStringLiteral("netns"), QStringLiteral("del"), m_gatewayNamespace}, nullptr);
        run({QStringLiteral("netns"), QStringLiteral("del"), m_clientNamespace}, nullptr);
        m_namespacesMade = false;
    }
}

QUrl GatewayLab::gatewayUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2/janus").arg(gatewayAddress()).arg(m_port));
}

// Empty until writeConfiguration() has made the folder.
QString GatewayLab::gatewayLog() const
{
    return m_folder ? m_folder->filePath(QStringLiteral("gateway.log")) : QString();
}

} // namespace vesk::test
