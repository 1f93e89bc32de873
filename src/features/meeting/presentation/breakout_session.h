#pragma once

#include "core/models/people.h"
#include "core/state/keyed_list_model.h"
#include "features/meeting/data/breakout_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// One participant of the assignment list with the room the dialog would send them to.
struct BreakoutPersonRow {
    QString userId;
    QString name;
    int room = -1; // a room's index; -1: no room
    friend bool operator==(const BreakoutPersonRow &, const BreakoutPersonRow &) = default;
};

class BreakoutPersonModel : public KeyedListModel<BreakoutPersonRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by BreakoutSession")
public:
    enum Role { UserIdRole = Qt::UserRole + 1, NameRole, RoomRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const BreakoutPersonRow &row) const override { return row.userId; }
    QVariant roleData(const BreakoutPersonRow &row, int role) const override;
};

// The breakout rooms dialog's state for one opening, over the meeting's channel: the
// configuration last read from the service, and the local choices (mode, number of rooms,
// assignments, announcement) that only "Configure", "Assign" and "Broadcast" send. Every action
// that the service took reads the configuration again (not the broadcast), which replaces the
// local choices; a refused or failed one changes nothing and raises `refused`. The service decides
// who may do what: every control is offered to everyone. Answers that come after the dialog
// (which owns this object) closed are dropped.
class BreakoutSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    // Taken once: the channel, the member, the participants of that moment and the client.
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    // The language of the status line.
    Q_PROPERTY(vesk::AppL10n *l10n READ l10n WRITE setL10n NOTIFY changed)
    // "No rooms configured.", "<n> rooms ready" or "<n> rooms open".
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // The channel has breakout rooms (a mode other than "not configured").
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(int roomCount READ roomCount NOTIFY changed)
    Q_PROPERTY(bool canLower READ canLower NOTIFY changed)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY changed)
    // The wire code of the chosen mode: 1 by the host, 2 automatic, 3 everyone picks.
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool canBroadcast READ canBroadcast NOTIFY changed)
    // The member's own room ("" when in none) and whether it asked for help.
    Q_PROPERTY(QString myRoomId READ myRoomId NOTIFY changed)
    Q_PROPERTY(bool helpRequested READ helpRequested NOTIFY changed)
    // The rooms as [{roomId, name, index}], in the service's order.
    Q_PROPERTY(QVariantList rooms READ rooms NOTIFY changed)
    // The "Join" rows: open rooms that everyone picks.
    Q_PROPERTY(bool joinRows READ joinRows NOTIFY changed)
    // The drop-down's items: -1 (no room) then each room's index.
    Q_PROPERTY(QVariantList roomChoices READ roomChoices NOTIFY changed)
    Q_PROPERTY(bool assigning READ assigning NOTIFY changed)
    Q_PROPERTY(vesk::meeting::BreakoutPersonModel *people READ people CONSTANT)
    Q_PROPERTY(bool canAssign READ canAssign NOTIFY changed)
    // The last action was refused or failed.
    Q_PROPERTY(bool refused READ refused NOTIFY changed)
    // Actions that answered (what tests wait on).
    Q_PROPERTY(int answered READ answered NOTIFY changed)
public:
    explicit BreakoutSession(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    // The same without a holder (tests): what the dialog works on.
    void start(BreakoutRepository *repository, QString channelId, QString myUserId, QList<Person> people);

    AppL10n *l10n() const;
    void setL10n(AppL10n *l10n);
    QString statusText() const;
    bool busy() const { return m_busy; }
    bool running() const { return m_config.running; }
    bool configured() const { return m_config.mode != BreakoutMode::nonConfigure; }
    int roomCount() const { return m_roomCount; }
    bool canLower() const { return m_roomCount > 1; }
    bool canRaise() const { return m_roomCount < maxRooms; }
    int mode() const { return breakoutModeCode(m_mode); }
    void setMode(int code);
    QString message() const { return m_message; }
    void setMessage(const QString &text);
    bool canBroadcast() const { return !m_message.trimmed().isEmpty(); }
    QString myRoomId() const;
    bool helpRequested() const;
    QVariantList rooms() const;
    bool joinRows() const;
    QVariantList roomChoices() const;
    bool assigning() const { return !m_config.rooms.isEmpty() && !m_persons.isEmpty(); }
    BreakoutPersonModel *people() { return &m_people; }
    bool canAssign() const { return !m_assignments.isEmpty(); }
    bool refused() const { return m_refused; }
    int answered() const { return m_answered; }
    const QHash<QString, int> &assignments() const { return m_assignments; }

    Q_INVOKABLE QString roomName(vesk::AppL10n *l10n, int index) const;
    Q_INVOKABLE void lower();
    Q_INVOKABLE void raise();
    // A room index of 0 or more sends the person there; -1 takes them out (local only).
    Q_INVOKABLE void assign(const QString &userId, int room);

    Q_INVOKABLE void load();
    Q_INVOKABLE void configure();
    Q_INVOKABLE void toggleRooms();
    Q_INVOKABLE void sendAssignments();
    Q_INVOKABLE void join(const QString &roomId);
    Q_INVOKABLE void toggleHelp();
    Q_INVOKABLE void broadcast();

    static constexpr int maxRooms = 20;

signals:
    void cubitChanged();
    void changed();
    // The announcement went out and its text was emptied.
    void broadcastSent();

private:
    QCoro::Task<> relever();
    // Awaits one action; reads the configuration again after a success when `reload`.
    QCoro::Task<> agir(QCoro::Task<bool> action, bool reload, bool clearMessage);
    void publishPeople();

    QPointer<MeetingCubit> m_cubit;
    QPointer<BreakoutRepository> m_repository;
    QPointer<AppL10n> m_l10n;
    QString m_channelId;
    QString m_myUserId;
    QList<Person> m_persons;
    BreakoutConfig m_config;
    bool m_busy = true;
    int m_roomCount = 2;
    BreakoutMode m_mode = BreakoutMode::automatique;
    QString m_message;
    QHash<QString, int> m_assignments;
    bool m_refused = false;
    int m_answered = 0;
    BreakoutPersonModel m_people;
};

} // namespace vesk::meeting
