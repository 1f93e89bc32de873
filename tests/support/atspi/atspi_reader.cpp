/*
 * Reads an application's accessibility objects over AT-SPI and sends them actions, text and focus
 * requests. A walk or a read queues D-Bus calls through TreeRead into a CallPipeline, whose event
 * loop hands each reply back to the entry that asked; a first round tells what an object is, and a
 * second is asked only for showing objects and the application root. Children found in the second
 * round become entries of their own and start again at the first, so one run of the pipeline
 * covers the whole tree. Connect has to succeed first: without a bus the other calls give empty,
 * false or unanswered results. Handlers refer to entries by index, and results are collected only
 * after the pipeline has drained.
 */
#include "atspi_reader.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QVariant>

#include <deque>
#include <functional>

namespace vesk::test {

namespace {

// The interface names serve twice: as the target of calls, and as the strings looked up in an
// object's own list of interfaces.
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kAction = QStringLiteral("org.a11y.atspi.Action");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
// Application starts reading at this path, and the second round exempts it from the showing test.
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// Calls in flight at once: enough to keep the client busy answering, few enough that a stall
// of the client times out a bounded number of them.
constexpr int kInFlight = 96;

QDBusMessage methodCall(const QString &service, const QString &path, const QString &interface, const QString &method,
    const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// An error, a time-out or a reply without arguments gives an invalid QVariant. Callers lean on
// that: it converts to an empty string, an empty list or false, so they need no error branch of
// their own.
QVariant firstResult(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// Stricter than an empty firstResult: a proper reply that carries no arguments has not failed.
bool failed(const QDBusMessage &reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

QList<std::pair<QString, QString>> childrenIn(const QDBusMessage &reply)
{
    QList<std::pair<QString, QString>> found;
    const QVariant result = firstResult(reply);
    // QtDBus leaves arrays of structures undecoded as a QDBusArgument. Anything else, an error
    // reply included, fails this test and counts as no children.
    if (!result.canConvert<QDBusArgument>())
        return found;
    const auto argument = result.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        argument.beginStructure();
        argument >> childService >> childPath;
        argument.endStructure();
        found.append({childService, childPath.path()});
    }
    argument.endArray();
    return found;
}

QStringList actionsIn(const QDBusMessage &reply)
{
    QStringList names;
    const QVariant result = firstResult(reply);
    if (!result.canConvert<QDBusArgument>())
        return names;
    const auto argument = result.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QString description;
        QString keys;
        argument.beginStructure();
        argument >> name >> description >> keys;
        argument.endStructure();
        // Names keep their order in the reply, because doAction sends a name's position in this
        // list as the number of the action.
        names << name;
    }
    argument.endArray();
    return names;
}

QRect extentsIn(const QDBusMessage &reply)
{
    const QVariant result = firstResult(reply);
    if (!result.canConvert<QDBusArgument>())
        return {};
    const auto argument = result.value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}

// Joins the 32-bit words of the reply into one mask, low word first, so that a state's number is
// its bit. Checkable, 41, arrives as bit 9 of the second word, and 9 + 32 = 41. The widening to
// quint64 comes before the shift, since shifting a 32-bit value by 32 is undefined, and words past
// the second would not fit. A failed reply gives 0.
quint64 statesIn(const QDBusMessage &reply)
{
    quint64 states = 0;
    const auto words = qdbus_cast<QList<uint>>(firstResult(reply));
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        states |= quint64(words.at(i)) << (32 * i);
    return states;
}

// Sends calls without waiting for each answer: up to kInFlight at once, each with its own
// time-out, while the event loop turns. A call's handler may queue further calls; `run` returns
// once every call has been answered or has timed out.
class CallPipeline {
public:
    using Handler = std::function<void(const QDBusMessage &)>;

    CallPipeline(const QDBusConnection &bus, int timeoutMs) : m_bus(bus), m_timeoutMs(timeoutMs) { }

    // Only queues: nothing is sent until `run`, or until a finished call makes room. No handler
    // can therefore run while its caller is still queueing.
    void call(const QDBusMessage &message, Handler handler)
    {
        m_queue.push_back({message, std::move(handler)});
        ++m_calls;
    }

    void run()
    {
        // With nothing in flight after this, no reply would ever quit the loop, so it is not
        // entered.
        startMore();
        if (m_inFlight > 0)
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    int calls() const { return m_calls; }

private:
    struct Queued {
        QDBusMessage message;
        Handler handler;
    };

    void startMore()
    {
        // Fills the free places. If 30 children are found while nothing else is in flight, their
        // 120 first-round calls go out as 96 now and 24 as replies come in.
        while (m_inFlight < kInFlight && !m_queue.empty()) {
            Queued next = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_inFlight;
            // The time-out runs from here, so time spent in the queue does not count against a
            // call.
            auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(next.message, m_timeoutMs));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                [this, watcher, handler = std::move(next.handler)] {
                    // Deleted later, not here: the watcher is still emitting the signal that runs
                    // this handler, and its reply is read below.
                    watcher->deleteLater();
                    // The order matters. The place is freed first, the handler may then queue more
                    // calls, and startMore sends them before the count is tested. If the last call
                    // in flight reports three children, the count falls to 0, rises to 12 and the
                    // loop goes on. A count of 0 after startMore means the queue is empty too.
                    --m_inFlight;
                    handler(watcher->reply());
                    startMore();
                    if (m_inFlight == 0)
                        m_loop.quit();
                });
        }
    }

    QDBusConnection m_bus;
    int m_timeoutMs;
    std::deque<Queued> m_queue;
    // Calls sent whose replies have not been handled yet; it stays between 0 and kInFlight.
    int m_inFlight = 0;
    int m_calls = 0;
    QEventLoop m_loop;
};

// One walk, or one read: the objects met, each read in two rounds of calls (what it is, then,
// when it is showing, what it does, where it is and what it holds), linked to their children.
class TreeRead {
public:
    TreeRead(CallPipeline &pipeline, int maxObjects) : m_pipeline(pipeline), m_maxObjects(maxObjects) { }

    // Reads the object, and its showing subtree when `descend`.
    int add(const QString &service, const QString &path, int depth, int parent, bool descend)
    {
        // The index is the entry's lasting identity: reply handlers and the parent's list of
        // children keep it rather than a pointer.
        const int index = int(m_entries.size());
        Entry &entry = m_entries.emplace_back();
        entry.node.service = service;
        entry.node.path = path;
        entry.node.depth = depth;
        entry.parent = parent;
        entry.descend = descend;
        // This queues the first round and no more. Until the pipeline has run, the node holds just
        // its address and depth.
        readWhatItIs(index);
        return index;
    }

    // The objects under `index` in reading order, and those left out.
    void collect(int index, AtSpiWalk &walk) const
    {
        const Entry &entry = m_entries.at(std::size_t(index));
        // An unanswered object ends its branch: children that were already read are left out with
        // it, without lines of their own.
        if (!entry.node.answered) {
            walk.unanswered << QStringLiteral("%1 %2 (%3 \"%4\"): %5")
                                   .arg(entry.node.service, entry.node.path, entry.node.role, entry.node.name,
                                       entry.failure);
            return;
        }
        walk.nodes.append(entry.node);
        // Entries are stored in the order replies came in. Reading order is restored here, by
        // following each object's children in the order its GetChildren reply gave them.
        for (const int child : entry.children)
            collect(child, walk);
    }

    const AtSpiNode &node(int index) const { return m_entries.at(std::size_t(index)).node; }
    bool truncated() const { return m_truncated; }

private:
    struct Entry {
        AtSpiNode node;
        int parent = -1;
        bool descend = false;
        // 0 while what it is is being read, 1 once the rest of it is asked for.
        int stage = 0;
        // Calls of the present round that are queued or in flight; reaching 0 closes the round.
        int pending = 0;
        // The method and error of the first failed call.
        QString failure;
        // Indexes into m_entries, in the order of the GetChildren reply.
        QList<int> children;
    };

    // Records a failed call: the object is left out, with whatever was read of it.
    bool failedCall(int index, const QDBusMessage &reply, const QString &method)
    {
        if (!failed(reply))
            return false;
        Entry &entry = m_entries.at(std::size_t(index));
        // Only the first failure is kept; later ones find `answered` already false. Returning true
        // in either case keeps the error reply from being decoded as a result.
        if (entry.node.answered) {
            entry.node.answered = false;
            entry.failure = method + QStringLiteral(": ") + reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        }
        return true;
    }

    void ask(int index, const QString &interface, const QString &method, const QVariantList &arguments,
        std::function<void(Entry &, const QDBusMessage &)> take)
    {
        Entry &entry = m_entries.at(std::size_t(index));
        // Counted when queued, not when sent, so a round cannot seem complete while some of its
        // calls still wait. The first round goes to 4, and the replies bring it down to 0,
        // whatever their order.
        ++entry.pending;
        m_pipeline.call(methodCall(entry.node.service, entry.node.path, interface, method, arguments),
            [this, index, method, take = std::move(take)](const QDBusMessage &reply) {
                // This reference is used again after `take`, which may add child entries to
                // m_entries in the meantime. It stays valid because a deque does not move its
                // elements when it grows at the end.
                Entry &target = m_entries.at(std::size_t(index));
                --target.pending;
                if (!failedCall(index, reply, method))
                    take(target, reply);
                if (target.pending == 0)
                    answered(index);
            });
    }

    void readWhatItIs(int index)
    {
        ask(index, kAccessible, QStringLiteral("GetRoleName"), {},
            [](Entry &entry, const QDBusMessage &reply) { entry.node.role = firstResult(reply).toString(); });
        ask(index, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            {kAccessible, QStringLiteral("Name")}, [](Entry &entry, const QDBusMessage &reply) {
                // A property comes wrapped in a D-Bus variant, so the string has to be taken out
                // of the QDBusVariant inside the first result.
                entry.node.name = firstResult(reply).value<QDBusVariant>().variant().toString();
            });
        ask(index, kAccessible, QStringLiteral("GetState"), {},
            [](Entry &entry, const QDBusMessage &reply) { entry.node.states = statesIn(reply); });
        // This list decides which calls the second round makes.
        ask(index, kAccessible, QStringLiteral("GetInterfaces"), {},
            [](Entry &entry, const QDBusMessage &reply) { entry.node.interfaces = firstResult(reply).toStringList(); });
    }

    // Every call of a round is in: the next round, or the children.
    void answered(int index)
    {
        Entry &entry = m_entries.at(std::size_t(index));
        // The second round ends here as well, and the stage keeps it from being asked for again.
        // An object with a failed call goes no further, so its children are not looked up.
        if (!entry.node.answered || entry.stage > 0)
            return;
        entry.stage = 1;
        // What is not shown is listed by its role and name only: reading it all makes a long page slow.
        const bool showing = entry.node.has(AtSpiNode::Showing) || entry.node.path == kRootPath;
        if (!showing)
            return;
        const QStringList &interfaces = entry.node.interfaces;
        if (interfaces.contains(kAction)) {
            ask(index, kAction, QStringLiteral("GetActions"), {},
                [](Entry &target, const QDBusMessage &reply) { target.node.actions = actionsIn(reply); });
        }
        if (interfaces.contains(kComponent)) {
            // The argument must go out as an unsigned integer, because QtDBus derives the D-Bus
            // signature from the C++ type held in the variant.
            ask(index, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(uint(0))},
                [](Entry &target, const QDBusMessage &reply) { target.node.extents = extentsIn(reply); });
        }
        if (interfaces.contains(kText)) {
            ask(index, kText, QStringLiteral("GetText"), {QVariant::fromValue(0), QVariant::fromValue(-1)},
                [](Entry &target, const QDBusMessage &reply) { target.node.text = firstResult(reply).toString(); });
        }
        // False for a single read, which therefore takes the details of one object and never meets
        // the object limit.
        if (entry.descend) {
            ask(index, kAccessible, QStringLiteral("GetChildren"), {},
                [this, index](Entry &, const QDBusMessage &reply) { addChildren(index, childrenIn(reply)); });
        }
    }

    void addChildren(int index, const QList<std::pair<QString, QString>> &kids)
    {
        const int depth = m_entries.at(std::size_t(index)).node.depth + 1;
        for (const auto &[service, path] : kids) {
            // The limit counts all entries, the starting object and those not showing included.
            // With 6000, a tree of exactly 6000 objects is not marked truncated; one more child is
            // what sets the flag. Which objects miss out depends on the order of replies, not on
            // reading order.
            if (int(m_entries.size()) >= m_maxObjects) {
                m_truncated = true;
                return;
            }
            const int child = add(service, path, depth, index, true);
            m_entries.at(std::size_t(index)).children.append(child);
        }
    }

    CallPipeline &m_pipeline;
    int m_maxObjects;
    bool m_truncated = false;
    // A deque: entries stay where they are while more are added.
    std::deque<Entry> m_entries;
};

} // namespace

// Indents by two spaces per level. A focusable, enabled button at depth 2 gives four spaces, then:
// push button "Send" [focusable enabled actions=Press] 80x24. An object that is not showing has no
// extents read, so its size is that of an empty rectangle.
QString AtSpiNode::describe() const
{
    static const QList<std::pair<State, const char *>> shown = {{Focusable, "focusable"}, {Focused, "focused"},
        {Enabled, "enabled"}, {Checkable, "checkable"}, {Checked, "checked"}, {Selected, "selected"},
        {Expandable, "expandable"}, {Expanded, "expanded"}, {Editable, "editable"}, {Modal, "modal"}};
    QStringList flags;
    for (const auto &[state, label] : shown) {
        if (has(state))
            flags << QString::fromLatin1(label);
    }
    if (!actions.isEmpty())
        flags << QStringLiteral("actions=") + actions.join(QLatin1Char('+'));
    return QStringLiteral("%1%2 \"%3\" [%4] %5x%6")
        .arg(QString(depth * 2, QLatin1Char(' ')), role, name, flags.join(QLatin1Char(' ')))
        .arg(extents.width())
        .arg(extents.height());
}

// Takes two steps: the session bus is asked for the address of the accessibility bus, then a
// separate connection is opened to it.
bool AtSpiReader::connect()
{
    const QDBusMessage reply
        = QDBusConnection::sessionBus().call(methodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                 QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, m_callTimeoutMs);
    const QString address = firstResult(reply).toString();
    // An error reply and an empty address both arrive here as an empty string.
    if (address.isEmpty()) {
        m_error = QStringLiteral("no accessibility bus on the session bus: ") + reply.errorMessage();
        return false;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("vesk-atspi-reader"));
    if (!bus.isConnected()) {
        m_error = QStringLiteral("cannot connect to the accessibility bus: ") + bus.lastError().message();
        return false;
    }
    // Set only once connected, so the other methods can take a filled m_bus as proof of a
    // successful connect. A later failed attempt leaves the earlier connection in place.
    m_bus = bus;
    return true;
}

std::optional<AtSpiNode> AtSpiReader::application(qint64 pid)
{
    if (!m_bus)
        return std::nullopt;
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QString daemonPath = QStringLiteral("/org/freedesktop/DBus");
    const QStringList names = firstResult(
        m_bus->call(methodCall(daemon, daemonPath, daemon, QStringLiteral("ListNames")), QDBus::Block, m_callTimeoutMs))
                                  .toStringList();
    CallPipeline pipeline(*m_bus, m_callTimeoutMs);
    QString owner;
    for (const QString &name : names) {
        // Names that start with a colon are the unique ones, one per connection. Well-known names
        // are further names for those same connections and would only repeat the question.
        if (!name.startsWith(QLatin1Char(':')))
            continue;
        pipeline.call(methodCall(daemon, daemonPath, daemon, QStringLiteral("GetConnectionUnixProcessID"), {name}),
            [&owner, name, pid](const QDBusMessage &reply) {
                // A connection that closed since the names were listed gives an error and is
                // passed over. If several belong to the process, the reply handled last decides.
                // Capturing `owner` by reference works because `run` returns only after the last
                // handler.
                if (!failed(reply) && firstResult(reply).toLongLong() == pid)
                    owner = name;
            });
    }
    pipeline.run();
    if (owner.isEmpty())
        return std::nullopt;
    AtSpiNode root = read(owner, kRootPath);
    // If GetRoleName fails, the role stays empty, so a connection without such a root gives no
    // result either.
    if (root.role != QStringLiteral("application"))
        return std::nullopt;
    return root;
}

AtSpiWalk AtSpiReader::walk(const AtSpiNode &root, int maxObjects)
{
    AtSpiWalk walk;
    if (!m_bus)
        return walk;
    QElapsedTimer clock;
    clock.start();
    CallPipeline pipeline(*m_bus, m_callTimeoutMs);
    TreeRead tree(pipeline, maxObjects);
    // Only the address and depth of `root` are used; its contents are read afresh. This has to
    // come before `run`, which returns at once when nothing is queued.
    const int top = tree.add(root.service, root.path, root.depth, -1, true);
    pipeline.run();
    tree.collect(top, walk);
    walk.calls = pipeline.calls();
    walk.elapsedMs = clock.elapsed();
    walk.truncated = tree.truncated();
    return walk;
}

AtSpiNode AtSpiReader::read(const QString &service, const QString &path, int depth)
{
    if (!m_bus) {
        AtSpiNode node;
        node.service = service;
        node.path = path;
        node.depth = depth;
        node.answered = false;
        return node;
    }
    CallPipeline pipeline(*m_bus, m_callTimeoutMs);
    TreeRead tree(pipeline, 1);
    const int index = tree.add(service, path, depth, -1, false);
    pipeline.run();
    // Unlike a walk, this returns an object that did not answer, with `answered` false and
    // whatever was read of it.
    return tree.node(index);
}

QList<quint64> AtSpiReader::states(const QList<AtSpiNode> &nodes)
{
    // Sized in advance so that each reply lands at the position of its node, whatever order the
    // replies come in.
    QList<quint64> found(nodes.size(), 0);
    if (!m_bus)
        return found;
    CallPipeline pipeline(*m_bus, m_callTimeoutMs);
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        pipeline.call(methodCall(nodes.at(i).service, nodes.at(i).path, kAccessible, QStringLiteral("GetState")),
            [&found, i](const QDBusMessage &reply) { found[i] = statesIn(reply); });
    }
    pipeline.run();
    return found;
}

bool AtSpiReader::doAction(const AtSpiNode &node, const QString &action)
{
    // The object is told a position, not a name, so `node` must carry the actions it was read
    // with. An action missing from that list gives false without a call, and a repeated name means
    // its first position.
    const int index = int(node.actions.indexOf(action));
    if (!m_bus || index < 0)
        return false;
    // This call blocks without turning the event loop, unlike the pipeline. False covers a
    // refusal, an error and a time-out alike, and lastError is not updated.
    return firstResult(m_bus->call(methodCall(node.service, node.path, kAction, QStringLiteral("DoAction"),
                                       {QVariant::fromValue(index)}),
                           QDBus::Block, m_callTimeoutMs))
        .toBool();
}

bool AtSpiReader::setText(const AtSpiNode &node, const QString &text)
{
    if (!m_bus)
        return false;
    // The node's interfaces are not consulted first: an object that cannot take text answers with
    // an error, which reads as false.
    return firstResult(m_bus->call(methodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.EditableText"),
                                       QStringLiteral("SetTextContents"), {text}),
                           QDBus::Block, m_callTimeoutMs))
        .toBool();
}

bool AtSpiReader::grabFocus(const AtSpiNode &node)
{
    if (!m_bus)
        return false;
    // The result is the object's own answer. `node` is a snapshot and keeps its old Focused bit,
    // so the new state has to be read again.
    return firstResult(m_bus->call(methodCall(node.service, node.path, kComponent, QStringLiteral("GrabFocus")),
                           QDBus::Block, m_callTimeoutMs))
        .toBool();
}

} // namespace vesk::test
