#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk::test {

// One object of the accessibility tree, as a screen reader reads it over AT-SPI.
struct AtSpiNode {
    // AT-SPI's state numbers (AtspiStateType) that the checks read.
    enum State : int {
        Checked = 4,
        Editable = 7,
        Enabled = 8,
        Expandable = 9,
        Expanded = 10,
        Focusable = 11,
        Focused = 12,
        Modal = 16,
        Selected = 23,
        Sensitive = 24,
        Showing = 25,
        Visible = 30,
        Checkable = 41,
    };

    QString service;
    QString path;
    int depth = 0;
    QString role; // the bridge's role name: "push button", "filler", "password text", ...
    QString name;
    quint64 states = 0;
    QStringList interfaces;
    QStringList actions;
    QRect extents; // on the screen
    QString text; // a text object's contents
    // Every call about it was answered: false for an object gone while it was read, or stuck.
    bool answered = true;

    bool has(State state) const { return (states >> state) & 1U; }
    // Reached by pointer or keyboard: something a member can act on.
    bool interactive() const { return !actions.isEmpty() || has(Focusable) || has(Editable); }
    // One line for the listing: role, quoted name, states, size.
    QString describe() const;
};

// What one walk of a tree found.
struct AtSpiWalk {
    // In reading order, depth first. Objects not showing are listed without their subtrees.
    QList<AtSpiNode> nodes;
    // The objects left out, with their subtrees, because a call about them failed or went
    // unanswered within the call time-out: one line each, with the reason.
    QStringList unanswered;
    int calls = 0;
    qint64 elapsedMs = 0;
    // The walk stopped at its object limit.
    bool truncated = false;
};

// Reads the accessibility tree of one process over the AT-SPI bus of the session, and acts on
// its objects as assistive technologies do (actions, editable text, focus).
//
// Calls go out together, many in flight at once, while the caller's event loop turns (so a
// stand-in service in the same process keeps answering the client), and each has its own short
// time-out: one object that vanishes or hangs costs one time-out for itself, not one per call in
// turn for the whole tree.
class AtSpiReader {
public:
    // Connects to the accessibility bus that the session bus names; false when there is none.
    bool connect();
    QString lastError() const { return m_error; }

    // How long one call may wait for its answer.
    void setCallTimeout(int milliseconds) { m_callTimeoutMs = milliseconds; }

    // The application root of the process `pid`, once it has joined the bus.
    std::optional<AtSpiNode> application(qint64 pid);

    // Every object under `root`, at most `maxObjects`.
    AtSpiWalk walk(const AtSpiNode &root, int maxObjects = 6000);

    bool doAction(const AtSpiNode &node, const QString &action);
    bool setText(const AtSpiNode &node, const QString &text);
    bool grabFocus(const AtSpiNode &node);

    // Reads one object again (its states after an action, say).
    AtSpiNode read(const QString &service, const QString &path, int depth = 0);
    // The states of each of `nodes` now, read together; 0 for an object that did not answer.
    QList<quint64> states(const QList<AtSpiNode> &nodes);

private:
    std::optional<QDBusConnection> m_bus;
    QString m_error;
    int m_callTimeoutMs = 3000;
};

} // namespace vesk::test
