#pragma once

#include "core/models/people.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// What the in-meeting side panels decide beside drawing: the frame's title per panel, the
// conversation the meeting chat shows, and the texts they hand to the scene's notice.
class MeetingPanelRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("l10n/app_l10n.h")
public:
    static MeetingPanelRules *create(QQmlEngine *, QJSEngine *);

    // The title of a panel (a MeetingSidePanel position): empty for none, "App name" in both
    // languages for the sample app.
    Q_INVOKABLE static QString title(vesk::AppL10n *l10n, int panel);
    // What the scene says once the quick poll's answer was sent.
    Q_INVOKABLE static QString answerSent(vesk::AppL10n *l10n);
    // The meeting channel's conversation: the chat holder's selection when it is that channel,
    // else the process's chat store's record of it; null when neither knows it yet.
    Q_INVOKABLE static QVariant conversationFor(
        bool hasSelected, const vesk::Conversation &selected, const QString &channelId);

private:
    using QObject::QObject;
};

} // namespace vesk::meeting
