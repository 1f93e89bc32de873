// Reads the accessibility tree of a running client as a screen reader does, for trying the
// client by hand with the keyboard and the tree alone (under with-desktop-session with A11Y=1):
//
//     vesk-atspi PID                   lists the showing objects, each with its path
//     vesk-atspi PID focused           the object that has the keyboard focus
//     vesk-atspi PID press PATH        presses it (its "Press" action)
//     vesk-atspi PID focus PATH        moves the keyboard focus to it
#include "atspi_reader.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vesk::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);
    if (arguments.isEmpty()) {
        out << "usage: vesk-atspi PID [focused | press PATH | focus PATH]\n";
        return 2;
    }
    AtSpiReader reader;
    if (!reader.connect()) {
        out << reader.lastError() << '\n';
        return 1;
    }
    const std::optional<AtSpiNode> root = reader.application(arguments.first().toLongLong());
    if (!root) {
        out << "no application of that process on the accessibility bus\n";
        return 1;
    }
    const QString command = arguments.value(1);
    const AtSpiWalk walk = reader.walk(*root);
    for (const AtSpiNode &node : walk.nodes) {
        if (!node.has(AtSpiNode::Showing))
            continue;
        const bool focused = node.has(AtSpiNode::Focused);
        if (command.isEmpty() || (command == u"focused" && focused))
            out << node.describe() << "  " << node.path.section(QLatin1Char('/'), -1) << '\n';
        if (node.path.endsWith(QLatin1Char('/') + arguments.value(2))) {
            if (command == u"press")
                return reader.doAction(node, QStringLiteral("Press")) ? 0 : 1;
            if (command == u"focus")
                return reader.grabFocus(node) ? 0 : 1;
        }
    }
    for (const QString &line : walk.unanswered)
        out << "left out, no answer: " << line << '\n';
    return command == u"press" || command == u"focus" ? 1 : 0;
}
