#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesk {

// One of the member's unsent drafts, with the conversation the chat store knows for it.
struct DraftEntry {
    Q_GADGET
    QML_VALUE_TYPE(draftEntry)
    Q_PROPERTY(QString channelId MEMBER channelId)
    Q_PROPERTY(QString body MEMBER body)
    // Whether the store knows the conversation; `conversation` is its record then.
    Q_PROPERTY(bool known MEMBER known)
    Q_PROPERTY(vesk::Conversation conversation MEMBER conversation)
public:
    QString channelId;
    QString body;
    bool known = false;
    Conversation conversation;
};

} // namespace vesk
