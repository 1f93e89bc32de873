#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// A slash command offered while the member types one: its name (without the slash) and help.
struct CommandSuggestion {
    Q_GADGET
    QML_VALUE_TYPE(commandSuggestion)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString help MEMBER help)
public:
    QString name;
    QString help;

    friend bool operator==(const CommandSuggestion &, const CommandSuggestion &) = default;
};

} // namespace vesk
