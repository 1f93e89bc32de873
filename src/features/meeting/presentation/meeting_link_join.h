#pragma once

#include "features/chat/data/remote_chat_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace vesk {
class TeamsRepository;
} // namespace vesk

namespace vesk::meeting {

// The join of a meeting link ("/meet/<number>?p=<passcode>") by a member whose session can be
// resumed: with the link's passcode at once, else with the one the member types. Once joined it
// opens the meeting's channel: in the teams area when one of the member's teams holds it, else
// as its conversation (a meeting's own channel belongs to no team). Without a session the page
// hands the visitor to the guest join page instead.
class MeetingLinkJoin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppScope.createMeetingLinkJoin")
    Q_PROPERTY(Step step READ step NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    // The passcode the member typed was refused: the prompt is back to correct it.
    Q_PROPERTY(bool codeRefused READ codeRefused NOTIFY changed)
public:
    enum class Step { Joining, Refused, CodeMissing };
    Q_ENUM(Step)

    struct Services {
        QPointer<RemoteChatRepository> chat;
        TeamsRepository *teams = nullptr;
        std::function<bool()> resumable;
        std::function<void(const QString &)> go;
    };

    explicit MeetingLinkJoin(Services services, QObject *parent = nullptr);

    Step step() const { return m_step; }
    bool guest() const { return m_guest; }
    bool codeRefused() const { return m_codeRefused; }

    // The first attempt, once per page: with `passcode` when it is not blank, else the prompt.
    Q_INVOKABLE void start(const QString &number, const QString &passcode);
    // Joins with a typed passcode; a blank one does nothing.
    Q_INVOKABLE void submitCode(const QString &code);
    // Joins again with the link's passcode.
    Q_INVOKABLE void retry();
    Q_INVOKABLE static bool usableCode(const QString &code) { return !code.trimmed().isEmpty(); }

    // Where a joined channel opens: "/teams/<id>" for a channel of one of `teamChannels`,
    // else "/chat/<id>", the identifier as one encoded segment.
    static QString destinationOf(const QString &channelId, bool inATeam);

signals:
    void changed();

private:
    void join(const QString &code, bool typed);
    QCoro::Task<> run(QString number, QString code, bool typed);

    Services m_services;
    bool m_started = false;
    bool m_guest = false;
    bool m_codeRefused = false;
    Step m_step = Step::Joining;
    QString m_number;
    QString m_passcode;
};

} // namespace vesk::meeting
