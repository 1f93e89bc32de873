#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The teams dialogs' texts that hold a count, in the language of `localeName` ("en", "fr"):
// the exact cases first, then the language's plural rules.
class TeamsDialogTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TeamsDialogTexts(QObject *parent = nullptr) : QObject(parent) { }

    // "Never used", "Used once", "Used 3 times".
    Q_INVOKABLE QString inviteUses(const QString &localeName, int count) const;
    // "No messages to delete.", "1 message deleted.", "12 messages deleted.".
    Q_INVOKABLE QString historyCleared(const QString &localeName, int count) const;
    // "Team deleted.", "Team deleted; 1 channel is now standalone.", "... 3 channels are ...".
    Q_INVOKABLE QString teamDeleted(const QString &localeName, int count) const;
};

} // namespace vesk
