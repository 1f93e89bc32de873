#pragma once

#include "features/meeting/data/meeting_invite_repository.h"
#include "features/meeting/presentation/meeting_link_actions.h"

#include <QString>
#include <optional>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

// The texts of the participants panel, each in the language of `l10n`; counts follow the
// language's plural rules.

QString lobbyHeader(const AppL10n &l10n, int waiting);
QString removedHeader(const AppL10n &l10n, int removed);
QString presentHeader(const AppL10n &l10n, int present);

// After ringing: how many people were rung, none when the ring could not go out.
QString ringNotice(const AppL10n &l10n, std::optional<qint64> rung);
// Why an invitation did not go through.
QString inviteFaultText(const AppL10n &l10n, MeetingInviteFault fault);
// After adding people: the parts that apply, joined by " · "; empty when none does.
QString addPeopleNotice(
    const AppL10n &l10n, int added, qint64 invitationsSent, std::optional<MeetingInviteFault> fault);
QString linkCopyNotice(const AppL10n &l10n, MeetingLinkCopy outcome);
QString linkRevokeNotice(const AppL10n &l10n, MeetingLinkRevoke outcome);

// What a refused moderation action says, by the action's name ("admit", "deny", "admitAll",
// "readmit", and any entry of the participant menu).
QString moderationFailureText(const AppL10n &l10n, const QString &action);

} // namespace vesk::meeting
