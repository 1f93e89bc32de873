#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {

// The help dialog's choices, in the order of its rows.
namespace HelpEntry {
Q_NAMESPACE
QML_NAMED_ELEMENT(HelpEntry)
enum Value { KeyboardShortcuts, WhatsNew, ReportProblem, About };
Q_ENUM_NS(Value)
} // namespace HelpEntry

// What follows the help dialog: the information dialog of the entry it closed with.
class HelpDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit HelpDialogs(QObject *parent) : QObject(parent) { }
    static HelpDialogs *create(QQmlEngine *, QJSEngine *);

    // Opens (`open()`) the dialog of `dialogs` at the position of the entry `result`, the
    // dialogs given in the entries' order; a help dialog closed without a choice opens nothing.
    Q_INVOKABLE void follow(const QVariant &result, const QList<QObject *> &dialogs) const;
};

} // namespace vesk
