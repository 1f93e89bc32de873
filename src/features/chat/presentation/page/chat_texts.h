#pragma once

#include "core/models/chat_records.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// The chat screens' texts that depend on a conversation or a value, in the active language.
class ChatTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit ChatTexts(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE QString writeBlockLabel(bool french, int block) const;
    // What a conversation is called: "Notes to self", its name, or for an unnamed one (the
    // service's channels without a name read as "#") the names of the other people in it.
    Q_INVOKABLE QString title(
        bool french, const QString &name, bool noteToSelf, const QVariantList &participants) const;
    Q_INVOKABLE QString conversationTitle(bool french, const vesk::Conversation &conversation) const;
    // The tab labels of a conversation of `kind`, then its custom tabs.
    Q_INVOKABLE QStringList headerTabs(bool french, int kind, const QStringList &customTabs) const;
    // "Ada, Bo is typing…" for the typing members who take part in the conversation; "" otherwise.
    Q_INVOKABLE QString typingLine(
        bool french, const QStringList &typing, const vesk::Conversation &conversation) const;
    Q_INVOKABLE QString hiddenMessage(bool french, const QString &name) const;
    Q_INVOKABLE QString leaveMessage(bool french, const QString &name) const;
    // A file name as shown: its direction controls reverse nothing ("gnp.exe" stays "gnp.exe").
    Q_INVOKABLE QString fileName(const QString &name) const;
};

} // namespace vesk
