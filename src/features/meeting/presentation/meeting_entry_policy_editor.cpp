/*
 * Edits three access settings of the meeting's channel, each kept as a loaded value, the one in
 * force, and a chosen one, shown in the dialog. `setCubit` starts `read`, which fills both sides
 * alike; the setters change only the chosen side; `save` starts `write`, which sends the
 * differences. An empty optional means the setting is unknown, and it can then be neither changed
 * nor sent. After each wait the coroutines check that the editor still exists before touching it.
 */
#include "features/meeting/presentation/meeting_entry_policy_editor.h"

#include "core/state/lifetime_guard.h"
#include "features/chat/data/remote_chat_repository.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_wording.h"

namespace vesk::meeting {

namespace {

// An empty choice is no change, which keeps a setting that could not be read from being written.
// Loaded false with chosen true gives true; two equal values give false.
template<typename Value>
bool changedFrom(const std::optional<Value> &chosen, const std::optional<Value> &loaded)
{
    return chosen.has_value() && chosen != loaded;
}

} // namespace

MeetingEntryPolicyEditor::MeetingEntryPolicyEditor(QObject *parent) : QObject(parent) { }

void MeetingEntryPolicyEditor::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit changed();
    // The settings are read through the first holder's repository. While that repository lives, a
    // later holder starts no new read that would overwrite the choices being edited.
    if (!cubit || m_control)
        return;
    m_control = cubit->chatRepository();
    read(cubit->state().channelId.value_or(QString()));
}

QCoro::Task<> MeetingEntryPolicyEditor::read(QString channelId)
{
    const LifetimeGuard guard(this);
    std::optional<bool> askToJoin;
    std::optional<MeetingEntryPolicy> policy;
    std::optional<MeetingGuestChat> guestChat;
    QPointer<RemoteChatRepository> control = m_control;
    // Without a repository or a channel all three values stay empty, yet the code below still ends
    // the loading, so the dialog shows unknown settings instead of waiting.
    if (control && !channelId.isEmpty()) {
        policy = co_await control->fetchEntryPolicy(channelId);
        // Either the editor or the repository can disappear during a wait, and the next request
        // needs both.
        if (!guard.alive() || !control)
            co_return;
        const std::optional<std::optional<MeetingGuestChat>> guests = co_await control->fetchGuestChat(channelId);
        if (!guard.alive() || !control)
            co_return;
        // The answer is an optional within an optional; whether the outer or the inner one is
        // empty, the guest chat ends up unknown.
        if (guests)
            guestChat = *guests;
        askToJoin = co_await control->fetchAskToJoin(channelId);
        if (!guard.alive())
            co_return;
    }
    // Loaded and chosen start equal, so nothing counts as changed yet. They are assigned together
    // after the last answer, so the dialog never sees a partly read set.
    m_loadedAskToJoin = m_chosenAskToJoin = askToJoin;
    m_loadedPolicy = m_chosenPolicy = policy;
    m_loadedGuestChat = m_chosenGuestChat = guestChat;
    m_loading = false;
    emit changed();
}

void MeetingEntryPolicyEditor::choosePolicy(int policy)
{
    if (m_loading || !m_loadedPolicy || policy < 0 || policy > int(MeetingEntryPolicy::everyone))
        return;
    m_chosenPolicy = MeetingEntryPolicy(policy);
    emit changed();
}

void MeetingEntryPolicyEditor::setAskToJoin(bool on)
{
    // The choice is empty until the read ends, so this also refuses input during loading, as well
    // as during a save.
    if (m_busy || !m_chosenAskToJoin)
        return;
    m_chosenAskToJoin = on;
    emit changed();
}

void MeetingEntryPolicyEditor::setGuestChatDuringMeeting(bool on)
{
    if (m_busy || !m_chosenGuestChat)
        return;
    m_chosenGuestChat = on ? MeetingGuestChat::duringMeeting : MeetingGuestChat::always;
    emit changed();
}

void MeetingEntryPolicyEditor::save()
{
    // False while loading, during a save and when no policy is known, so a second click cannot
    // start a second write.
    if (!canSave())
        return;
    if (!changedFrom(m_chosenAskToJoin, m_loadedAskToJoin) && !changedFrom(m_chosenGuestChat, m_loadedGuestChat)
        && !changedFrom(m_chosenPolicy, m_loadedPolicy)) {
        emit closeRequested();
        return;
    }
    // Must come before `write`, which runs at once up to its first wait and may already call
    // `fail`; set afterwards, the busy flag would stay on.
    m_busy = true;
    m_failure = Failure::None;
    emit changed();
    write(m_cubit ? m_cubit->state().channelId.value_or(QString()) : QString());
}

void MeetingEntryPolicyEditor::fail(Failure failure)
{
    m_busy = false;
    m_failure = failure;
    emit changed();
}

QCoro::Task<> MeetingEntryPolicyEditor::write(QString channelId)
{
    const LifetimeGuard guard(this);
    QPointer<RemoteChatRepository> control = m_control;
    if (!control || channelId.isEmpty()) {
        fail(Failure::Unsaved);
        co_return;
    }
    if (changedFrom(m_chosenAskToJoin, m_loadedAskToJoin)) {
        // Copied before the wait, so that the value recorded as in force is the one that was sent.
        const bool on = *m_chosenAskToJoin;
        const bool saved = co_await control->setAskToJoin(channelId, on);
        if (!guard.alive())
            co_return;
        if (!saved) {
            fail(Failure::Unsaved);
            co_return;
        }
        // Recorded right away and not at the end. If the guest chat then fails, the next save
        // finds this setting unchanged and begins with the guest chat.
        m_loadedAskToJoin = on;
    }
    if (changedFrom(m_chosenGuestChat, m_loadedGuestChat) && control) {
        const MeetingGuestChat value = *m_chosenGuestChat;
        const bool saved = co_await control->setGuestChat(channelId, value);
        if (!guard.alive())
            co_return;
        if (!saved) {
            fail(Failure::Unsaved);
            co_return;
        }
        m_loadedGuestChat = value;
    }
    if (changedFrom(m_chosenPolicy, m_loadedPolicy) && control) {
        const MeetingEntryPolicy policy = *m_chosenPolicy;
        const MeetingEntryPolicyWrite written = co_await control->setEntryPolicy(channelId, policy);
        if (!guard.alive())
            co_return;
        if (written != MeetingEntryPolicyWrite::saved) {
            // Capped has its own text, telling the user that the organisation forbids this level;
            // other unsuccessful outcomes share the general one.
            fail(written == MeetingEntryPolicyWrite::capped ? Failure::Capped : Failure::Unsaved);
            co_return;
        }
        m_loadedPolicy = policy;
    }
    // The blocks above are skipped once the repository is gone, so reaching this point does not
    // prove that everything was sent. This check keeps the dialog from closing as if it had been.
    if (!control) {
        fail(Failure::Unsaved);
        co_return;
    }
    m_busy = false;
    emit changed();
    emit closeRequested();
}

QVariantList MeetingEntryPolicyEditor::rows()
{
    // The display order is written out here and does not depend on the enum's numbering; a new
    // policy needs its own entry to appear.
    return {int(MeetingEntryPolicy::everyone), int(MeetingEntryPolicy::namedGuests),
        int(MeetingEntryPolicy::organization), int(MeetingEntryPolicy::invited), int(MeetingEntryPolicy::nobody)};
}

QString MeetingEntryPolicyEditor::wire(int policy)
{
    // The value comes from QML as a plain number, so it is checked before the cast. The upper
    // bound works only while `everyone` is the highest value of the enum.
    if (policy < 0 || policy > int(MeetingEntryPolicy::everyone))
        return {};
    return lobbyBypass(MeetingEntryPolicy(policy));
}

QString MeetingEntryPolicyEditor::label(AppL10n *l10n, int policy)
{
    if (!l10n || policy < 0 || policy > int(MeetingEntryPolicy::everyone))
        return {};
    // There is no default case, so a compiler that warns about enum switches points out a policy
    // without a label.
    switch (MeetingEntryPolicy(policy)) {
    case MeetingEntryPolicy::everyone: return pick(*l10n, "Everyone", "Tout le monde");
    case MeetingEntryPolicy::namedGuests:
        return pick(*l10n, "My organization and verified guests", "L'organisation et les invités vérifiés");
    case MeetingEntryPolicy::organization:
        return pick(*l10n, "People in my organization", "Les personnes de mon organisation");
    case MeetingEntryPolicy::invited: return pick(*l10n, "People who were invited", "Les personnes invitées");
    case MeetingEntryPolicy::nobody: return pick(*l10n, "Only organizers", "Seulement les organisateurs");
    }
    return {};
}

QString MeetingEntryPolicyEditor::failureText(AppL10n *l10n, Failure failure)
{
    if (!l10n)
        return {};
    switch (failure) {
    case Failure::None: return {};
    case Failure::Unsaved: return pick(*l10n, "The setting wasn't saved.", "Le réglage n'a pas été enregistré.");
    case Failure::Capped:
        return pick(*l10n, "Your organization doesn't allow this level of access.",
            "Votre organisation n'autorise pas ce niveau d'accès.");
    }
    return {};
}

} // namespace vesk::meeting
