/*
 * Runs an Xvfb server as a child process and talks to it over xcb to find another program's
 * windows and feed them input. start() has to succeed before anything that uses the connection or
 * the screen, since those calls do not check for it. Lookups are blocking round trips whose
 * replies are freed by a smart pointer, and a null reply turns into an empty result. Input is
 * built as X event structures and sent to one window through sendTo(), so neither the real pointer
 * nor the keyboard state of the server changes.
 */
#include "virtual_display.h"

#include <QStandardPaths>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace vesk::test {

namespace {

// xcb replies are malloc'd.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of the reply. Null is fine: the pointer is then empty and nothing is freed,
// which lets callers test the result directly.
template<typename T>
Reply<T> owned(T *reply)
{
    return Reply<T>(reply, &std::free);
}

} // namespace

// The client leaves before its server is stopped. The server gets five seconds to end by itself
// and is killed after that, so no Xvfb outlives the test.
VirtualDisplay::~VirtualDisplay()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

bool VirtualDisplay::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool VirtualDisplay::start(QString *problem)
{
    // The server picks a free display and writes its number on the given descriptor.
    m_server.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000)) {
        *problem = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    // The number may arrive in pieces, so output is gathered until a newline ends it. An exit of
    // the server also ends the wait, which avoids sitting out the 30 seconds.
    QByteArray said;
    const bool numbered = QTest::qWaitFor(
        [&] {
            said += m_server.readAllStandardOutput();
            return said.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        30000);
    // An output of "7\n" gives 7 and the name ":7". A server that exited without output passes the
    // wait but fails the conversion, so both flags are needed.
    bool number = false;
    const int display = said.trimmed().toInt(&number);
    if (!numbered || !number) {
        *problem = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    m_name = QStringLiteral(":%1").arg(display);
    int screenNumber = 0;
    m_connection = xcb_connect(m_name.toLatin1().constData(), &screenNumber);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for. The destructor releases that object too.
    if (xcb_connection_has_error(m_connection)) {
        *problem = QStringLiteral("no connection to the display ") + m_name;
        return false;
    }
    // The setup lists screens one after another without an index, so the iterator is stepped to
    // the wanted one. For a name such as ":7" that is screen 0, with no step.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int skipped = 0; skipped < screenNumber; ++skipped)
        xcb_screen_next(&screens);
    m_screen = screens.data;
    return true;
}

xcb_atom_t VirtualDisplay::atom(const char *name)
{
    // The false argument asks the server to create the atom if it does not exist yet.
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, false, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t VirtualDisplay::windowOf(qint64 pid)
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    // Looks at direct children of the root only, which is where top-level windows sit as long as
    // no window manager puts them into frames.
    const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        const xcb_window_t window = children[index];
        const auto attributes = owned(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        // A window can vanish between the tree query and this one; the reply is then null and the
        // window is passed over, as are unmapped ones.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto property = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, false, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The length is checked before the value is read, because a window without the property
        // gives a valid reply of zero length.
        if (property && xcb_get_property_value_length(property.get()) == 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(property.get())) == uint32_t(pid))
            return window;
    }
    return 0;
}

QRect VirtualDisplay::geometry(xcb_window_t window)
{
    // X reports the position relative to the parent, which equals the screen position for a child
    // of the root.
    const auto reply = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
}

// xcb copies 32 bytes from `event`, so it must point to a full X event structure. The flush is
// needed because requests otherwise wait in the client's buffer.
void VirtualDisplay::sendTo(xcb_window_t window, const void *event, uint32_t mask)
{
    xcb_send_event(m_connection, false, window, mask, static_cast<const char *>(event));
    xcb_flush(m_connection);
}

void VirtualDisplay::click(xcb_window_t window, QPoint position)
{
    // A window at (100, 50) clicked at (24, 24) gets root coordinates (124, 74); the events carry
    // both pairs.
    const QPoint onScreen = geometry(window).topLeft() + position;
    xcb_motion_notify_event_t motion{};
    motion.response_type = XCB_MOTION_NOTIFY;
    motion.root = m_screen->root;
    motion.event = window;
    motion.root_x = int16_t(onScreen.x());
    motion.root_y = int16_t(onScreen.y());
    motion.event_x = int16_t(position.x());
    motion.event_y = int16_t(position.y());
    motion.same_screen = 1;
    // The motion goes first so that the program sees the pointer arrive before the press.
    sendTo(window, &motion, XCB_EVENT_MASK_POINTER_MOTION);

    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.detail = 1;
    press.root = m_screen->root;
    press.event = window;
    press.root_x = motion.root_x;
    press.root_y = motion.root_y;
    press.event_x = motion.event_x;
    press.event_y = motion.event_y;
    press.same_screen = 1;
    sendTo(window, &press, XCB_EVENT_MASK_BUTTON_PRESS);

    xcb_button_release_event_t release = press;
    release.response_type = XCB_BUTTON_RELEASE;
    // The state field tells what was held just before the event: nothing for the press, button 1
    // for the release.
    release.state = XCB_BUTTON_MASK_1;
    sendTo(window, &release, XCB_EVENT_MASK_BUTTON_RELEASE);
}

std::pair<xcb_keycode_t, bool> VirtualDisplay::keyFor(xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends are included: key codes 8 to 255 make 248, which still fits the 8-bit count.
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        return {0, false};
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // The table is flat, with `perCode` symbols for each key. Only the first two are searched,
        // plain and shifted; with 7 per key, the key at offset 30 uses entries 210 and 211.
        for (int level = 0; level < std::min(perCode, 2); ++level) {
            if (symbols[code * perCode + level] == keysym)
                return {xcb_keycode_t(setup->min_keycode + code), level == 1};
        }
    }
    return {0, false};
}

void VirtualDisplay::key(xcb_window_t window, xcb_keycode_t code, bool shift)
{
    xcb_key_press_event_t press{};
    press.response_type = XCB_KEY_PRESS;
    press.detail = code;
    press.root = m_screen->root;
    press.event = window;
    // Shift is only stated in the event and no Shift key is pressed. The release is a copy and so
    // carries the same state.
    press.state = shift ? XCB_MOD_MASK_SHIFT : 0;
    press.same_screen = 1;
    sendTo(window, &press, XCB_EVENT_MASK_KEY_PRESS);
    xcb_key_release_event_t release = press;
    release.response_type = XCB_KEY_RELEASE;
    sendTo(window, &release, XCB_EVENT_MASK_KEY_RELEASE);
}

void VirtualDisplay::type(xcb_window_t window, const QString &text)
{
    for (const QChar character : text) {
        // For printable ASCII the X keysym equals the character code, so the character can be
        // looked up as it is. A character without a key fails the test and leaves the rest of the
        // text untyped.
        const auto [code, shift] = keyFor(character.unicode());
        QVERIFY2(code != 0, "a character the keyboard has no key for");
        key(window, code, shift);
    }
}

void VirtualDisplay::pressKey(xcb_window_t window, xcb_keysym_t keysym)
{
    const auto [code, shift] = keyFor(keysym);
    QVERIFY2(code != 0, "a key the keyboard does not have");
    key(window, code, shift);
}

void VirtualDisplay::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever events it selected.
    sendTo(window, &message, XCB_EVENT_MASK_NO_EVENT);
}

} // namespace vesk::test
