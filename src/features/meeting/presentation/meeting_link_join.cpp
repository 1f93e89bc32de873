/*
 * Joins a meeting by number and passcode, then picks the route to open. start() either marks the
 * visitor as a guest, joins with the link's passcode or asks for one; submitCode() and retry() are
 * the later ways in. All attempts pass through join(), which sets the step and launches run(). The
 * step stays Joining after a success, so further codes are ignored.
 */
#include "features/meeting/presentation/meeting_link_join.h"

#include "core/api/api_failure.h"
#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/teams/data/teams_repository.h"

#include <QUrl>

namespace vesk::meeting {

MeetingLinkJoin::MeetingLinkJoin(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
}

void MeetingLinkJoin::start(const QString &number, const QString &passcode)
{
    if (m_started)
        return;
    m_started = true;
    m_number = number;
    m_passcode = passcode.trimmed();
    // Without a session check the visitor counts as a guest.
    m_guest = !m_services.resumable || !m_services.resumable();
    if (m_guest) {
        emit changed();
        return;
    }
    if (!m_passcode.isEmpty()) {
        join(m_passcode, false);
        return;
    }
    m_step = Step::CodeMissing;
    emit changed();
}

void MeetingLinkJoin::submitCode(const QString &code)
{
    // Joining is also the initial step, so a code sent before start() or by a guest is dropped
    // here.
    if (m_step == Step::Joining || !usableCode(code))
        return;
    join(code.trimmed(), true);
}

void MeetingLinkJoin::retry()
{
    if (m_step != Step::Refused || m_passcode.isEmpty())
        return;
    join(m_passcode, false);
}

void MeetingLinkJoin::join(const QString &code, bool typed)
{
    // The session is asked for again because it may have ended since start(); the step then stays
    // as it was.
    if (m_guest || !m_services.chat || !m_services.resumable || !m_services.resumable())
        return;
    m_step = Step::Joining;
    m_codeRefused = false;
    emit changed();
    run(m_number, code, typed);
}

// The strings are taken by value because the coroutine outlives the caller's references.
QCoro::Task<> MeetingLinkJoin::run(QString number, QString code, bool typed)
{
    const LifetimeGuard guard(this);
    QPointer<RemoteChatRepository> chat = m_services.chat;
    const std::optional<ChannelMembership> joined = co_await chat->joinMeetingByNumber(number, code);
    if (!guard.alive())
        co_return;
    if (!joined) {
        // A passcode the member typed may be mistyped: back to the prompt. The link's own
        // passcode cannot be changed here, so Retry sends it again.
        m_step = typed ? Step::CodeMissing : Step::Refused;
        m_codeRefused = typed;
        emit changed();
        co_return;
    }
    const QString channelId = joined->channelId;
    bool inATeam = false;
    if (m_services.teams) {
        std::optional<QList<Team>> teams;
        try {
            teams = co_await m_services.teams->fetchTeams();
        } catch (const ApiFailure &) {
            // Unknown: the teams area is where a meeting's channel opened before.
            inATeam = true;
        }
        if (!guard.alive())
            co_return;
        // A failed fetch leaves the list empty and `inATeam` already true, so the loop cannot undo
        // it.
        for (const Team &team : teams.value_or(QList<Team>())) {
            for (const Channel &channel : team.channels)
                inATeam = inATeam || channel.id == channelId;
        }
    }
    if (m_services.go)
        m_services.go(destinationOf(channelId, inATeam));
}

QString MeetingLinkJoin::destinationOf(const QString &channelId, bool inATeam)
{
    // Encoding keeps the identifier in one path segment: "a/b" becomes "a%2Fb".
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(channelId));
    return (inATeam ? QStringLiteral("/teams/") : QStringLiteral("/chat/")) + segment;
}

} // namespace vesk::meeting
