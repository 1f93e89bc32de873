/*
 * Invites people to a channel through the API, either by a list of e-mail addresses or by user id.
 * `inviteByEmail` filters the list, checks its size, posts it and reads back how many were
 * imported; `addMember` posts a single member. Both turn an ApiFailure into a MeetingInviteFault
 * through `faute`, so callers receive a value instead of that exception.
 */
#include "meeting_invite_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_failure.h"
#include "core/api/api_path.h"
#include "core/api/json_read.h"

#include <QSet>

namespace vesk::meeting {

EmailImportResult EmailImportResult::depuis(const QJsonObject &answer)
{
    // An answer without a readable count is taken as 0 imported, not as a failure.
    return EmailImportResult{json::truncatedNumber(answer, QLatin1StringView("imported")).value_or(0)};
}

RemoteMeetingInviteRepository::RemoteMeetingInviteRepository(ApiClient &api, QObject *parent)
    : MeetingInviteRepository(parent), m_api(api)
{
}

QStringList RemoteMeetingInviteRepository::usableAddresses(const QStringList &addresses)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &given : addresses) {
        const QString address = given.trimmed();
        // Duplicates are compared after trimming and with case: "a", " a " and "A" leave "a" and
        // "A", in the order given.
        if (address.isEmpty() || seen.contains(address))
            continue;
        // Each address becomes one line of the posted text, so a break inside one would split it
        // into two entries; such an address is dropped whole.
        const bool breaksLine = std::any_of(address.cbegin(), address.cend(), [](QChar c) {
            return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
                || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85);
        });
        if (breaksLine)
            continue;
        seen.insert(address);
        kept.append(address);
    }
    return kept;
}

MeetingInviteFault RemoteMeetingInviteRepository::faute(const ApiFailure &failure)
{
    if (failure.kind() == ApiFailureKind::rateLimited)
        return MeetingInviteFault::rateLimited;
    // Upper-casing makes the searches ignore case. A failure without a code can still be
    // recognised as forbidden by its status 403.
    const QString code = failure.code().value_or(QString()).toUpper();
    if (code.contains(QLatin1String("TOO_LARGE")))
        return MeetingInviteFault::tooLarge;
    if (code.contains(QLatin1String("FORBIDDEN")) || failure.statusCode() == 403)
        return MeetingInviteFault::forbidden;
    return MeetingInviteFault::unavailable;
}

QCoro::Task<MeetingInviteRepository::EmailOutcome> RemoteMeetingInviteRepository::inviteByEmail(
    QString channelId, QStringList addresses)
{
    const QStringList usable = usableAddresses(addresses);
    if (usable.isEmpty())
        co_return EmailOutcome{std::nullopt, MeetingInviteFault::noValidAddress};
    // Counted after filtering, so blanks and duplicates do not use up the limit; exactly
    // `maxAddresses` still passes.
    if (usable.size() > maxAddresses)
        co_return EmailOutcome{std::nullopt, MeetingInviteFault::tooLarge};
    try {
        const QString path = requiredApiPath(u"/channels/%1/import-emails", {channelId});
        const QJsonObject body{{QStringLiteral("csv"), usable.join(QLatin1Char('\n'))}};
        const QJsonObject answer = co_await m_api.postJson(path, body);
        co_return EmailOutcome{EmailImportResult::depuis(answer), std::nullopt};
    } catch (const ApiFailure &failure) {
        co_return EmailOutcome{std::nullopt, faute(failure)};
    }
}

QCoro::Task<std::optional<MeetingInviteFault>> RemoteMeetingInviteRepository::addMember(
    QString channelId, QString userId)
{
    try {
        const QString path = requiredApiPath(u"/channels/%1/members", {channelId});
        const QJsonObject body{{QStringLiteral("userId"), userId}, {QStringLiteral("role"), QStringLiteral("MEMBER")}};
        co_await m_api.postJson(path, body);
        // An empty optional means success here, since the value is the fault.
        co_return std::nullopt;
    } catch (const ApiFailure &failure) {
        co_return faute(failure);
    }
}

} // namespace vesk::meeting
