/*
 * Lists the monitors and windows of an X11 display, with a thumbnail of each cut from the root
 * window's pixels. listX11Sources opens one connection for the whole listing, adds the screens
 * first and then the windows of each root, and closes the connection when it returns or throws.
 * listX11SourcesInBackground runs the same call on a detached thread and carries the list or the
 * exception back to the awaiting coroutine. applicationScreens asks Qt for the monitors that a
 * caller can pass in; an empty answer makes the listing fall back to the root windows.
 */
#include "desktop_sources.h"

#include "core/async/completion.h"
#include "webrtc_error.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

namespace vesk::webrtc {

namespace {

// xcb replies are malloc'd.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Deduces the reply's type so that callers need not spell it out for the deleter. A null reply
// gives an empty pointer, which the callers test before reading.
template<typename T>
Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// Owns one connection. The xcb_screen_t pointers it gives out point into that connection's setup
// data, so they must not be used after the reader is gone. The queries wait for their replies one
// at a time.
class X11Reader {
public:
    explicit X11Reader(const QString &display)
    {
        const QByteArray name = display.toLocal8Bit();
        // A null name makes xcb take the display from DISPLAY, whereas an empty string has to be
        // turned into null first. The QByteArray is a named variable so that its bytes outlive the
        // call.
        m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &m_screenNumber);
        // xcb_connect returns an object even on failure, and that object must be disconnected too.
        // It is done here because the destructor does not run for a constructor that throws.
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            throw WebRtcError(QStringLiteral("no X11 display to list screens and windows"));
        }
    }
    ~X11Reader() { xcb_disconnect(m_connection); }
    // A copy would disconnect the same connection a second time.
    X11Reader(const X11Reader &) = delete;
    X11Reader &operator=(const X11Reader &) = delete;

    QList<xcb_screen_t *> roots() const
    {
        QList<xcb_screen_t *> list;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
             xcb_screen_next(&it))
            list << it.data;
        return list;
    }

    xcb_atom_t atom(const char *name)
    {
        // The 1 asks for existing atoms only, so looking a name up does not create it on the
        // server. A name nobody has registered gives XCB_ATOM_NONE, as does a failed request.
        const Reply<xcb_intern_atom_reply_t> reply = owned(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The windows the window manager lists; nothing without one.
    std::optional<QList<xcb_window_t>> managedWindows(xcb_window_t root)
    {
        const xcb_atom_t clients = atom("_NET_CLIENT_LIST");
        if (clients == XCB_ATOM_NONE)
            return std::nullopt;
        // The length counts 32-bit units, so at most 4096 windows are read and a longer list is
        // cut there.
        const Reply<xcb_get_property_reply_t> reply = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, root, clients, XCB_ATOM_WINDOW, 0, 4096), nullptr));
        // A root without the property answers with type none and format 0, which ends up here as
        // "no window manager" and not as an empty list.
        if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32)
            return std::nullopt;
        const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an id takes four: 40 bytes are 10 windows. The ids are copied
        // into the list because the reply is freed on return.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return QList<xcb_window_t>(ids, ids + count);
    }

    // The top-level windows that are shown, bottom to top.
    QList<xcb_window_t> shownTopLevels(xcb_window_t root)
    {
        QList<xcb_window_t> list;
        const Reply<xcb_query_tree_reply_t> tree
            = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
        if (!tree)
            return list;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        // A window can be destroyed between the tree query and this one. Its attributes then come
        // back null and it is left out.
        for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
            const Reply<xcb_get_window_attributes_reply_t> attributes = owned(xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[index]), nullptr));
            // Menus and tooltips are override-redirect; input-only windows show nothing.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect
                && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                list << children[index];
        }
        return list;
    }

    QString nameOf(xcb_window_t window)
    {
        // The UTF-8 name is preferred. The older WM_NAME is accepted with any type and read as
        // Latin-1, so non-Latin names in it may come out garbled.
        const QString wide = text(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), true);
        return wide.isEmpty() ? text(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, false) : wide;
    }

    bool isShown(xcb_window_t window)
    {
        // Viewable means that the window and all its ancestors are mapped. A window that has
        // vanished meanwhile counts as not shown.
        const Reply<xcb_get_window_attributes_reply_t> attributes = owned(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Where the window is on its root, in the root's pixels; empty when unknown.
    QRect areaOf(xcb_window_t window, xcb_window_t root)
    {
        const Reply<xcb_get_geometry_reply_t> geometry
            = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (!geometry)
            return {};
        // The geometry's own position is relative to the parent, often a window manager's frame,
        // so the window's origin is translated to the root instead. A borderless client at (4, 24)
        // in a borderless frame at (100, 200) gives (104, 224).
        const Reply<xcb_translate_coordinates_reply_t> at = owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, root, 0, 0), nullptr));
        if (!at)
            return {};
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }

    // What the root shows in `area` (clipped to it), scaled within `size`; null when it cannot be read.
    QImage picture(xcb_screen_t *root, QRect area, QSize size)
    {
        // The server refuses an image request that reaches outside the root. A window at x -50 and
        // 300 wide is cut to x 0 and 250 wide; one wholly outside leaves an empty area and a null
        // picture.
        area &= QRect(0, 0, root->width_in_pixels, root->height_in_pixels);
        if (area.isEmpty() || !readsDepth(root->root_depth))
            return {};
        // Reading the root gives what is visible on the screen, so other windows lying over the
        // area appear in the picture.
        const Reply<xcb_get_image_reply_t> reply = owned(xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root->root, int16_t(area.x()), int16_t(area.y()),
                uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr));
        if (!reply)
            return {};
        // The QImage below reads the reply's memory without checking its size, so a short reply
        // must be turned away first. An area of 250 by 200 needs 1000 bytes a row and 200000 in
        // all.
        const int length = xcb_get_image_data_length(reply.get());
        const qsizetype stride = qsizetype(area.width()) * 4;
        if (length < stride * area.height())
            return {};
        // 32 bits per pixel in the machine's order: the layout of QImage's RGB32.
        const QImage shown(xcb_get_image_data(reply.get()), area.width(), area.height(), stride, QImage::Format_RGB32);
        // The proportions are kept and small pictures are enlarged too: 1920x1080 within 320x320
        // becomes 320x180, and 100x50 within 320x180 becomes 320x160.
        const QImage scaled = shown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A picture already of that size comes back sharing the reply's bytes, which are freed here.
        return scaled.constBits() == shown.constBits() ? shown.copy() : scaled;
    }

private:
    // Pictures are read where pixels take 32 bits in this machine's byte order.
    bool readsDepth(uint8_t depth) const
    {
        // True only if a pixel of this depth can be used by QImage as it stands. The comparison
        // holds when server and machine are both little-endian or both big-endian.
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const bool ourOrder
            = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
        if (!ourOrder || (depth != 24 && depth != 32))
            return false;
        // The depth alone does not tell the storage size: a server may pack depth 24 into 24 bits,
        // which would break the four bytes per pixel that picture() counts on.
        for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == depth)
                return it.data->bits_per_pixel == 32;
        return false;
    }

    QString text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, bool utf8)
    {
        if (property == XCB_ATOM_NONE)
            return {};
        // At most 1024 units of four bytes are read, so a name is cut after 4096 bytes. If the
        // property has another type than the one asked for, the server sends no value and the text
        // is empty.
        const Reply<xcb_get_property_reply_t> reply = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
        if (!reply || reply->format != 8)
            return {};
        const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
        const int size = xcb_get_property_value_length(reply.get());
        return utf8 ? QString::fromUtf8(bytes, size) : QString::fromLatin1(bytes, size);
    }

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
};

} // namespace

// Throws when the display cannot be opened or has no screen. A picture that cannot be taken only
// leaves that entry's thumbnail null.
QList<DesktopSource> listX11Sources(const QString &display, const QList<DesktopScreen> &screens, QSize thumbnailSize)
{
    X11Reader reader(display);
    const QList<xcb_screen_t *> roots = reader.roots();
    if (roots.isEmpty())
        throw WebRtcError(QStringLiteral("the X11 display has no screen"));
    QList<DesktopSource> sources;
    if (!screens.isEmpty()) {
        // Monitor areas are taken as parts of the first root. The position in `screens` becomes
        // the id, so the caller's order must match the one used for capturing.
        for (qsizetype index = 0; index < screens.size(); ++index)
            sources << DesktopSource{QStringLiteral("screen:%1").arg(index), screens.at(index).name, true,
                reader.picture(roots.first(), screens.at(index).area, thumbnailSize)};
    } else {
        // Ids count from 0 and names from 1: "screen:0" is called "Screen 1".
        for (qsizetype index = 0; index < roots.size(); ++index) {
            xcb_screen_t *root = roots.at(index);
            sources << DesktopSource{QStringLiteral("screen:%1").arg(index), QStringLiteral("Screen %1").arg(index + 1),
                true, reader.picture(root, QRect(0, 0, root->width_in_pixels, root->height_in_pixels), thumbnailSize)};
        }
    }
    for (xcb_screen_t *root : roots) {
        const std::optional<QList<xcb_window_t>> managed = reader.managedWindows(root->root);
        // An empty client list is treated like a missing one, so the windows found in the tree are
        // used in both cases.
        const bool withManager = managed.has_value() && !managed->isEmpty();
        const QList<xcb_window_t> windows = withManager ? *managed : reader.shownTopLevels(root->root);
        for (const xcb_window_t window : windows) {
            const QString name = reader.nameOf(window);
            // Without a window manager, nameless windows are the programs' helpers.
            if (name.isEmpty() && !withManager)
                continue;
            // A window that is not shown has no pixels on the root; reading its area would picture
            // whatever else is there.
            const QImage thumbnail = reader.isShown(window)
                ? reader.picture(root, reader.areaOf(window, root->root), thumbnailSize)
                : QImage();
            // The id is written in decimal: window 0x1e00007 becomes "window:31457287".
            sources << DesktopSource{QStringLiteral("window:%1").arg(window), name, false, thumbnail};
        }
    }
    return sources;
}

// The parameters are taken by value because the coroutine and the thread may outlast the caller's
// own objects.
QCoro::Task<QList<DesktopSource>> listX11SourcesInBackground(
    QString display, QList<DesktopScreen> screens, QSize thumbnailSize)
{
    // Carries either the list or the exception across the threads.
    struct Outcome {
        QList<DesktopSource> sources;
        std::exception_ptr failure;
    };
    // Shared by the coroutine and the thread, so it stays alive whichever of them lets go first.
    auto done = std::make_shared<Completion<std::shared_ptr<Outcome>>>();
    QPointer<QCoreApplication> application(QCoreApplication::instance());
    std::thread([done, application, display, screens, thumbnailSize]() mutable {
        auto outcome = std::make_shared<Outcome>();
        // An exception that left the thread's function would end the process, so everything is
        // caught and kept for the coroutine.
        try {
            outcome->sources = listX11Sources(display, screens, thumbnailSize);
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        // The completion belongs to the UI thread: it is settled there.
        if (application)
            QMetaObject::invokeMethod(
                application, [done = std::move(done), outcome] { done->complete(outcome); }, Qt::QueuedConnection);
    }).detach();
    const std::optional<std::shared_ptr<Outcome>> outcome = co_await done->wait();
    if (!outcome)
        throw WebRtcError(QStringLiteral("the listing of screens and windows did not end"));
    // Rethrown in the coroutine, so the awaiting caller gets the same exceptions as from
    // listX11Sources.
    if ((*outcome)->failure)
        std::rethrow_exception((*outcome)->failure);
    co_return (*outcome)->sources;
}

QList<DesktopScreen> applicationScreens()
{
    QList<DesktopScreen> list;
    // On another platform Qt's screens do not describe an X11 root, so none are given.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return list;
    for (const QScreen *screen : QGuiApplication::screens())
        list << DesktopScreen{screen->name(),
            QRect(screen->geometry().topLeft() * screen->devicePixelRatio(),
                screen->geometry().size() * screen->devicePixelRatio())};
    return list;
}

} // namespace vesk::webrtc
