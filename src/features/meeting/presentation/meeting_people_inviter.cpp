/*
 * Turns one accepted choice into a series of awaited calls on the meeting's cubit and a single
 * closing message. carryOut starts run and returns at once; run counts the additions, then the
 * invitations, keeps the first refusal, and hands all three to outcomeMessage, whose text goes out
 * through reported. Since the object, the cubit and the localisation may each disappear during a
 * wait, each is checked again before it is used.
 */
#include "features/meeting/presentation/meeting_people_inviter.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_wording.h"

namespace vesk::meeting {

MeetingPeopleInviter::MeetingPeopleInviter(QObject *parent) : QObject(parent) { }

MeetingCubit *MeetingPeopleInviter::cubit() const
{
    return m_cubit;
}

void MeetingPeopleInviter::setCubit(MeetingCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void MeetingPeopleInviter::carryOut(AppL10n *l10n, const AddPeopleChoice &choice)
{
    if (m_cubit && !choice.isEmpty())
        run(QPointer<AppL10n>(l10n), choice);
}

// Both arguments are taken by value: the coroutine outlives the call that started it, so a
// reference to the caller's choice could dangle after the first wait.
QCoro::Task<> MeetingPeopleInviter::run(QPointer<AppL10n> l10n, AddPeopleChoice choice)
{
    const LifetimeGuard guard(this);
    // The run stays with the cubit it began with, even if setCubit changes the member meanwhile;
    // the pointer turns null if that cubit is destroyed.
    QPointer<MeetingCubit> cubit = m_cubit;
    int added = 0;
    std::optional<MeetingInviteFault> fault;
    for (const Person &person : std::as_const(choice.people)) {
        if (!cubit)
            co_return;
        QCoro::Task<std::optional<MeetingInviteFault>> adding = cubit->ajouterALaReunion(person);
        const std::optional<MeetingInviteFault> refused = co_await std::move(adding);
        if (!guard.alive())
            co_return;
        // A refusal does not stop the loop. With three people and the second refused, added ends
        // at 2 and fault holds the second's reason.
        if (!refused)
            ++added;
        else if (!fault)
            fault = refused;
    }
    qint64 sent = 0;
    // If the cubit vanished during the last addition, the invitations are skipped but the
    // additions are still reported.
    if (!choice.emails.isEmpty() && cubit) {
        QCoro::Task<MeetingInviteRepository::EmailOutcome> inviting = cubit->inviterParCourriel(choice.emails);
        const MeetingInviteRepository::EmailOutcome outcome = co_await std::move(inviting);
        if (!guard.alive())
            co_return;
        if (outcome.second) {
            if (!fault)
                fault = outcome.second;
        } else if (outcome.first) {
            sent = outcome.first->imported;
        }
    }
    if (!l10n)
        co_return;
    const QString message = outcomeMessage(*l10n, added, sent, fault);
    if (!message.isEmpty())
        emit reported(message);
}

QString MeetingPeopleInviter::outcomeMessage(
    const AppL10n &l10n, int added, qint64 invitationsSent, std::optional<MeetingInviteFault> fault)
{
    // Zero counts add no part. For 2 added, 1 sent and forbidden, the English text is "2 people
    // added · 1 invitation sent · Only a channel moderator can add people."
    QStringList parts;
    if (added == 1)
        parts << pick(l10n, "1 person added", "1 personne ajoutée");
    else if (added > 1)
        parts << QString::number(added) + pick(l10n, " people added", " personnes ajoutées");
    if (invitationsSent == 1)
        parts << pick(l10n, "1 invitation sent", "1 invitation envoyée");
    else if (invitationsSent > 1)
        parts << QString::number(invitationsSent) + pick(l10n, " invitations sent", " invitations envoyées");
    if (fault)
        parts << refusalText(l10n, *fault);
    return parts.join(QStringLiteral(" · "));
}

QString MeetingPeopleInviter::refusalText(const AppL10n &l10n, MeetingInviteFault fault)
{
    switch (fault) {
    case MeetingInviteFault::forbidden:
        return pick(l10n, "Only a channel moderator can add people.",
            "Seul un modérateur du canal peut ajouter des personnes.");
    case MeetingInviteFault::rateLimited:
        return pick(l10n, "Too many invitations sent. Try again in a minute.",
            "Trop d'invitations envoyées. Réessayez dans une minute.");
    // The address list itself was refused: say what was wrong with it.
    case MeetingInviteFault::tooLarge:
        return pick(l10n, "Too many addresses: at most 500 at a time.", "Trop d'adresses : 500 au plus par envoi.");
    case MeetingInviteFault::noValidAddress:
        return pick(l10n, "No valid e-mail address.", "Aucune adresse e-mail valide.");
    case MeetingInviteFault::unavailable: break;
    }
    return pick(l10n, "This person could not be added.", "Impossible d'ajouter cette personne.");
}

} // namespace vesk::meeting
