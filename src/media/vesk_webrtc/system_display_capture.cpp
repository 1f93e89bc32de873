/*
 * Picks a way to capture the screen from the environment, builds a GStreamer source for it and
 * passes that to captureDisplay. On X11 the source id becomes ximagesrc properties. On Wayland the
 * portal calls must run in order (create a session, select sources, start, open the PipeWire
 * descriptor), because the later ones name the session made by the first. PortalSession owns what
 * has to outlast these calls and is shared with the capture. Failures found here are thrown as
 * WebRtcError.
 */
#include "system_display_capture.h"

#include "gst_runtime.h"
#include "local_capture.h"
#include "webrtc_error.h"

#include <QCoro/QCoroDBus>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <unistd.h>

namespace vesk::webrtc {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// These are bits: monitor and window combine to 3 in the "types" option, and the cursor bit is
// tested against the modes the portal offers.
constexpr uint portalMonitor = 1;
constexpr uint portalWindow = 2;
constexpr uint portalCursorEmbedded = 2;

// Writes the pipeline description for parseBin. An id that cannot be resolved throws instead of
// falling back to the whole desktop, which would share more than was asked for.
QString x11Source(const DisplayConstraints &constraints)
{
    QString description
        = QStringLiteral("ximagesrc use-damage=false show-pointer=%1").arg(constraints.showCursor ? u"true" : u"false");
    const QString id = constraints.sourceId.value_or(QString());
    if (id.startsWith(QLatin1String("window:"))) {
        bool ok = false;
        // Base 0 lets the prefix choose the base, so "window:0x1a" gives xid=26. Only the parsed
        // number goes into the description, not the text of the id.
        const qulonglong window = id.mid(7).toULongLong(&ok, 0);
        if (!ok)
            throw WebRtcError(QStringLiteral("unknown window \"%1\"").arg(id));
        return description + QStringLiteral(" xid=%1").arg(window);
    }
    if (id.startsWith(QLatin1String("screen:"))) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        bool ok = false;
        const int index = id.mid(7).toInt(&ok);
        // The index follows the order of QGuiApplication::screens(), as in sources(), so an id may
        // point at another screen once monitors are added or removed.
        if (!ok || index < 0 || index >= screens.size())
            throw WebRtcError(QStringLiteral("unknown screen \"%1\"").arg(id));
        const QScreen *screen = screens.at(index);
        // Qt sizes are in device-independent pixels, while ximagesrc counts physical ones. A
        // 1920x1080 screen at the origin with ratio 2 gives endx=3839 and endy=2159: QRect's right
        // and bottom are the last pixels inside, which is what the inclusive end coordinates need.
        const QRect area(screen->geometry().topLeft() * screen->devicePixelRatio(),
            screen->geometry().size() * screen->devicePixelRatio());
        return description
            + QStringLiteral(" startx=%1 starty=%2 endx=%3 endy=%4")
                  .arg(area.left())
                  .arg(area.top())
                  .arg(area.right())
                  .arg(area.bottom());
    }
    if (!id.isEmpty())
        throw WebRtcError(QStringLiteral("unknown capture source \"%1\"").arg(id));
    return description;
}

// Random, so that requests running at the same time are unlikely to share an object path.
QString requestToken()
{
    return QStringLiteral("vesk%1").arg(QRandomGenerator::global()->generate());
}

// The object path where the portal answers a request made with `token`.
QString requestPath(const QString &token)
{
    // The path uses the unique bus name without its colon and with underscores for dots: ":1.42"
    // becomes "1_42".
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// Calls a portal method that answers through a request object, and waits for that answer.
QCoro::Task<QVariantMap> portalRequest(const QString &method, QList<QVariant> arguments, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = requestToken();
    // The portal builds the request's path from this token, which is why the path can be known
    // before the call.
    options.insert(QStringLiteral("handle_token"), token);
    arguments << options;
    // Lives in the coroutine's frame, so it is still there when the signal arrives during a
    // suspension.
    detail::PortalResponse response;
    // Listen before asking, so a quick answer is not missed.
    bus.connect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), &response,
        SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = co_await bus.asyncCall(call);
    // After an error reply there is no request to answer, so waiting for the signal would not end.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        bus.disconnect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), &response,
            SLOT(onResponse(uint, QVariantMap)));
        throw WebRtcError(QStringLiteral("the desktop portal refused %1: %2").arg(method, reply.errorMessage()));
    }
    co_await response.answered.wait();
    bus.disconnect(portalService, requestPath(token), requestInterface, QStringLiteral("Response"), &response,
        SLOT(onResponse(uint, QVariantMap)));
    // Code 1 means that the user cancelled, and gets its own message; any other code but 0 is a
    // failure.
    if (response.code == 1)
        throw WebRtcError(QStringLiteral("the screen share was cancelled"));
    if (response.code != 0)
        throw WebRtcError(QStringLiteral("the desktop portal could not %1").arg(method));
    co_return response.results;
}

// The portal session, closed when the capture ends.
struct PortalSession {
    QString handle;
    int descriptor = -1;
    // Runs when the last holder lets go, also when a later step of portalCapture throws. Close is
    // sent without waiting for its reply, since a destructor cannot suspend.
    ~PortalSession()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        QDBusMessage close
            = QDBusMessage::createMethodCall(portalService, handle, sessionInterface, QStringLiteral("Close"));
        QDBusConnection::sessionBus().asyncCall(close);
    }
};

// Takes the constraints by value, because a reference could dangle once the coroutine has
// suspended.
QCoro::Task<MediaStream *> portalCapture(DisplayConstraints constraints)
{
    // Checked before the first portal call, so the user isn't asked to pick a screen that could
    // not be captured.
    if (!hasFactory("pipewiresrc"))
        throw WebRtcError(
            QStringLiteral("screen capture on Wayland needs GStreamer's pipewiresrc (gstreamer1.0-pipewire)"));
    QDBusInterface properties(portalService, portalPath, screenCastInterface, QDBusConnection::sessionBus());
    // A property that cannot be read counts as 0, and then no cursor mode is requested below.
    const uint cursorModes = properties.property("AvailableCursorModes").toUInt();

    // Braced lists stay out of the co_await expressions below (g++ 12 miscompiles them there).
    QVariantMap sessionOptions;
    sessionOptions.insert(QStringLiteral("session_handle_token"), requestToken());
    const QVariantMap created
        = co_await portalRequest(QStringLiteral("CreateSession"), QList<QVariant>(), sessionOptions);
    auto session = std::make_shared<PortalSession>();
    session->handle = created.value(QStringLiteral("session_handle")).toString();
    if (session->handle.isEmpty())
        throw WebRtcError(QStringLiteral("the desktop portal made no screen-cast session"));
    const QDBusObjectPath sessionPath(session->handle);

    QVariantMap selection;
    selection.insert(QStringLiteral("types"), portalMonitor | portalWindow);
    selection.insert(QStringLiteral("multiple"), false);
    // Only a mode the portal offers is requested; otherwise the option is left out and the
    // portal's default applies.
    if (constraints.showCursor && (cursorModes & portalCursorEmbedded))
        selection.insert(QStringLiteral("cursor_mode"), portalCursorEmbedded);
    QList<QVariant> onSession;
    onSession << QVariant::fromValue(sessionPath);
    co_await portalRequest(QStringLiteral("SelectSources"), onSession, selection);

    QList<QVariant> startArguments = onSession;
    // Start expects a parent window argument between the session and the options that
    // portalRequest appends.
    startArguments << QString();
    const QVariantMap started = co_await portalRequest(QStringLiteral("Start"), startArguments, QVariantMap());
    uint node = 0;
    bool haveNode = false;
    // Kept const because the const overloads of beginArray and beginStructure read, while the
    // others write.
    const QDBusArgument streams = started.value(QStringLiteral("streams")).value<QDBusArgument>();
    streams.beginArray();
    while (!streams.atEnd()) {
        uint id = 0;
        QVariantMap streamProperties;
        streams.beginStructure();
        // Both members are read even though only the id is used, to move past the entry. The first
        // stream's id is kept and later ones are skipped.
        streams >> id >> streamProperties;
        streams.endStructure();
        if (!haveNode) {
            node = id;
            haveNode = true;
        }
    }
    streams.endArray();
    if (!haveNode)
        throw WebRtcError(QStringLiteral("the desktop portal gave no screen"));

    // This method returns the descriptor in its own reply instead of through a request object, so
    // it does not use portalRequest.
    QDBusMessage open = QDBusMessage::createMethodCall(
        portalService, portalPath, screenCastInterface, QStringLiteral("OpenPipeWireRemote"));
    QList<QVariant> openArguments = onSession;
    openArguments << QVariantMap();
    open.setArguments(openArguments);
    const QDBusMessage opened = co_await QDBusConnection::sessionBus().asyncCall(open);
    if (opened.type() == QDBusMessage::ErrorMessage || opened.arguments().isEmpty())
        throw WebRtcError(QStringLiteral("the desktop portal gave no PipeWire access: %1").arg(opened.errorMessage()));
    const QDBusUnixFileDescriptor descriptor = opened.arguments().first().value<QDBusUnixFileDescriptor>();
    if (!descriptor.isValid())
        throw WebRtcError(QStringLiteral("the desktop portal gave no PipeWire access"));
    // Our own copy: it stays open for the whole capture.
    session->descriptor = ::dup(descriptor.fileDescriptor());
    // The source gets the descriptor only as a number, so the session that owns it has to live as
    // long as the source runs.
    GstElement *source = parseBin(QStringLiteral("pipewiresrc fd=%1 path=%2 always-copy=true do-timestamp=true")
                                      .arg(session->descriptor)
                                      .arg(node),
        true);
    co_return co_await captureDisplay(source, constraints, session);
}

} // namespace

// Wayland is tested first because DISPLAY is often set there too, for XWayland. For the portal
// only the session bus is checked; a portal that is absent shows up as an error during the
// capture.
SystemDisplayCapture::Kind SystemDisplayCapture::detect()
{
    const QString sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (sessionType == QLatin1String("wayland") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return QDBusConnection::sessionBus().isConnected() ? Kind::portal : Kind::none;
    if (qEnvironmentVariableIsSet("DISPLAY") && hasFactory("ximagesrc"))
        return Kind::x11;
    return Kind::none;
}

QList<DisplaySource> SystemDisplayCapture::sources()
{
    QList<DisplaySource> list;
    // Listing screens needs a QGuiApplication; without one, or under a plain QCoreApplication, the
    // list stays empty.
    if (detect() != Kind::x11 || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return list;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (qsizetype index = 0; index < screens.size(); ++index)
        list << DisplaySource{QStringLiteral("screen:%1").arg(index), screens.at(index)->name()};
    return list;
}

QCoro::Task<MediaStream *> SystemDisplayCapture::getDisplayMedia(DisplayConstraints constraints)
{
    switch (detect()) {
    case Kind::x11: {
        // An unusable id throws in x11Source, before any element is built. X11 has no session to
        // keep alive, hence the null below.
        GstElement *source = parseBin(x11Source(constraints), true);
        co_return co_await captureDisplay(source, constraints, nullptr);
    }
    case Kind::portal: co_return co_await portalCapture(constraints);
    case Kind::none: break;
    }
    throw WebRtcError(QStringLiteral("no screen capture here: neither an X11 display nor the desktop portal"));
}

} // namespace vesk::webrtc
