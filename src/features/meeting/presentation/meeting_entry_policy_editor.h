#pragma once

#include "core/models/meeting_access.h"
#include "features/chat/data/remote_chat_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {
class AppL10n;
} // namespace vesk

namespace vesk::meeting {

class MeetingCubit;

// What the "Who can bypass the lobby" dialog reads and writes of the meeting's channel: who
// enters without waiting, whether others may ask to join, whether guests keep the chat only
// during the meeting. A save sends only the settings that differ from those in force, one after
// the other (ask to join, guest chat, then who enters), and stops at the first failure; what was
// saved before it stays saved and is not sent again.
class MeetingEntryPolicyEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // False once read when the policy could not be read: no choices then.
    Q_PROPERTY(bool policyKnown READ policyKnown NOTIFY changed)
    // The chosen policy as a position in MeetingEntryPolicy, -1 for none.
    Q_PROPERTY(int chosenPolicy READ chosenPolicy NOTIFY changed)
    Q_PROPERTY(bool askToJoinKnown READ askToJoinKnown NOTIFY changed)
    Q_PROPERTY(bool askToJoin READ askToJoin NOTIFY changed)
    Q_PROPERTY(bool guestChatKnown READ guestChatKnown NOTIFY changed)
    Q_PROPERTY(bool guestChatDuringMeeting READ guestChatDuringMeeting NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(Failure failure READ failure NOTIFY changed)
public:
    enum class Failure { None, Unsaved, Capped };
    Q_ENUM(Failure)

    explicit MeetingEntryPolicyEditor(QObject *parent = nullptr);

    MeetingCubit *cubit() const { return m_cubit; }
    // Reads the three settings of the holder's channel, once.
    void setCubit(MeetingCubit *cubit);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool policyKnown() const { return m_loadedPolicy.has_value(); }
    int chosenPolicy() const { return m_chosenPolicy ? int(*m_chosenPolicy) : -1; }
    bool askToJoinKnown() const { return m_chosenAskToJoin.has_value(); }
    bool askToJoin() const { return m_chosenAskToJoin.value_or(false); }
    bool guestChatKnown() const { return m_chosenGuestChat.has_value(); }
    bool guestChatDuringMeeting() const { return m_chosenGuestChat == MeetingGuestChat::duringMeeting; }
    bool canSave() const { return !m_loading && !m_busy && m_chosenPolicy.has_value(); }
    Failure failure() const { return m_failure; }

    Q_INVOKABLE void choosePolicy(int policy);
    Q_INVOKABLE void setAskToJoin(bool on);
    Q_INVOKABLE void setGuestChatDuringMeeting(bool on);
    // Closes at once without a change; otherwise saves and closes once everything is saved.
    Q_INVOKABLE void save();

    // The rows, from the most open to the most closed, as positions in MeetingEntryPolicy (a
    // variant list: compiled QML takes no list of integers as a model).
    Q_INVOKABLE static QVariantList rows();
    Q_INVOKABLE static QString wire(int policy);
    Q_INVOKABLE static QString label(vesk::AppL10n *l10n, int policy);
    Q_INVOKABLE static QString failureText(
        vesk::AppL10n *l10n, vesk::meeting::MeetingEntryPolicyEditor::Failure failure);

signals:
    void changed();
    // The dialog's work is done: close it.
    void closeRequested();

private:
    QCoro::Task<> read(QString channelId);
    QCoro::Task<> write(QString channelId);
    void fail(Failure failure);

    QPointer<MeetingCubit> m_cubit;
    QPointer<RemoteChatRepository> m_control;
    bool m_loading = true;
    bool m_busy = false;
    Failure m_failure = Failure::None;
    std::optional<MeetingEntryPolicy> m_loadedPolicy;
    std::optional<MeetingEntryPolicy> m_chosenPolicy;
    std::optional<MeetingGuestChat> m_loadedGuestChat;
    std::optional<MeetingGuestChat> m_chosenGuestChat;
    std::optional<bool> m_loadedAskToJoin;
    std::optional<bool> m_chosenAskToJoin;
};

} // namespace vesk::meeting
