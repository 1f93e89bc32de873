/*
 * Keeps the breakout dialog's editable choices beside the configuration last read from the
 * repository. Mode, room count, assignments and message change locally until an action sends them.
 * The actions go through agir(), which records whether the service took them and, for those that
 * alter the rooms, starts relever() to read the configuration again. That read replaces the
 * assignments and, where the service has values, the mode and room count. publishPeople() must
 * follow a change to the people or assignments, because the list model holds its own rows.
 */
#include "features/meeting/presentation/breakout_session.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_wording.h"
#include "l10n/app_l10n.h"

#include <QVariantMap>

namespace vesk::meeting {

QHash<int, QByteArray> BreakoutPersonModel::roleNames() const
{
    return {{UserIdRole, "userId"}, {NameRole, "name"}, {RoomRole, "room"}};
}

QVariant BreakoutPersonModel::roleData(const BreakoutPersonRow &row, int role) const
{
    switch (role) {
    case UserIdRole: return row.userId;
    case NameRole: return row.name;
    case RoomRole: return row.room;
    default: return {};
    }
}

BreakoutSession::BreakoutSession(QObject *parent) : QObject(parent), m_people(this) { }

MeetingCubit *BreakoutSession::cubit() const
{
    return m_cubit;
}

void BreakoutSession::setCubit(MeetingCubit *cubit)
{
    // A null cubit is ignored: the session keeps the cubit, people and configuration it has.
    if (cubit == m_cubit || !cubit)
        return;
    m_cubit = cubit;
    const MeetingState &state = cubit->state();
    QList<Person> people;
    for (const MeetingParticipant &participant : state.participants)
        people.append(participant.person);
    // The participants are taken as they are at this moment; the session does not follow later
    // arrivals. cubitChanged comes last, when the rows are already filled.
    start(cubit->breakout(), state.channelId.value_or(QString()), state.person.id, people);
    emit cubitChanged();
}

void BreakoutSession::start(BreakoutRepository *repository, QString channelId, QString myUserId, QList<Person> people)
{
    m_repository = repository;
    m_channelId = std::move(channelId);
    m_myUserId = std::move(myUserId);
    m_persons = std::move(people);
    // The names are listed at once, without waiting for the configuration to be read.
    publishPeople();
    load();
}

void BreakoutSession::setMode(int code)
{
    const BreakoutMode next = breakoutModeFromCode(QJsonValue(code));
    // A code that maps to nonConfigure is refused, so the member cannot choose the unconfigured
    // state.
    if (next == BreakoutMode::nonConfigure || next == m_mode)
        return;
    m_mode = next;
    emit changed();
}

void BreakoutSession::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    emit changed();
}

QString BreakoutSession::myRoomId() const
{
    if (m_myUserId.isEmpty())
        return {};
    // The first room that lists the member wins; an empty id means no room, or no known member.
    for (const BreakoutRoom &room : m_config.rooms) {
        if (room.assignedUserIds.contains(m_myUserId))
            return room.roomId;
    }
    return {};
}

bool BreakoutSession::helpRequested() const
{
    const QString room = myRoomId();
    // Requests are held by room, so one made for the room reads as requested for everyone assigned
    // to it.
    return !room.isEmpty() && m_config.assistanceRequests.contains(room);
}

QVariantList BreakoutSession::rooms() const
{
    QVariantList out;
    for (const BreakoutRoom &room : m_config.rooms)
        out.append(QVariantMap{{QStringLiteral("roomId"), room.roomId}, {QStringLiteral("name"), room.name},
            {QStringLiteral("index"), room.index}});
    return out;
}

bool BreakoutSession::joinRows() const
{
    return m_config.running && m_mode == BreakoutMode::libre && !m_config.rooms.isEmpty();
}

QVariantList BreakoutSession::roomChoices() const
{
    // -1 stands for no room and comes first; the other values are room indexes, the same numbers
    // that assign() and roomName() take.
    QVariantList out{-1};
    for (const BreakoutRoom &room : m_config.rooms)
        out.append(int(room.index));
    return out;
}

AppL10n *BreakoutSession::l10n() const
{
    return m_l10n;
}

void BreakoutSession::setL10n(AppL10n *l10n)
{
    if (l10n == m_l10n)
        return;
    m_l10n = l10n;
    emit changed();
}

QString BreakoutSession::statusText() const
{
    // No wording until the localisation object is set; setL10n() then signals changed() and the
    // text is read again.
    if (!m_l10n)
        return {};
    const AppL10n *l10n = m_l10n;
    const qsizetype count = m_config.rooms.size();
    if (m_config.running) {
        if (count == 1)
            return pick(*l10n, "1 room open", "1 salle ouverte");
        return QString::number(count) + pick(*l10n, " rooms open", " salles ouvertes");
    }
    // Tests the mode that was read, not m_mode: a mode merely chosen in the dialog does not make
    // rooms ready.
    if (m_config.mode == BreakoutMode::nonConfigure)
        return pick(*l10n, "No rooms configured.", "Aucune salle configurée.");
    if (count == 1)
        return pick(*l10n, "1 room ready", "1 salle prête");
    return QString::number(count) + pick(*l10n, " rooms ready", " salles prêtes");
}

QString BreakoutSession::roomName(AppL10n *l10n, int index) const
{
    if (!l10n)
        return {};
    if (index < 0)
        return pick(*l10n, "No room", "Aucune salle");
    for (const BreakoutRoom &room : m_config.rooms) {
        if (room.index == index)
            return room.name;
    }
    // No room read so far has this index. Indexes start at zero and names at one, so index 2 gives
    // "Room 3".
    return pick(*l10n, "Room ", "Salle ") + QString::number(index + 1);
}

void BreakoutSession::lower()
{
    if (!canLower())
        return;
    // A local count: the service learns of it through configure().
    --m_roomCount;
    emit changed();
}

void BreakoutSession::raise()
{
    if (!canRaise())
        return;
    ++m_roomCount;
    emit changed();
}

void BreakoutSession::assign(const QString &userId, int room)
{
    // A negative index removes the entry instead of storing it, so sendAssignments() sends only
    // real rooms.
    if (room >= 0)
        m_assignments.insert(userId, room);
    else
        m_assignments.remove(userId);
    publishPeople();
    emit changed();
}

void BreakoutSession::load()
{
    relever();
}

QCoro::Task<> BreakoutSession::relever()
{
    const LifetimeGuard guard(this);
    // Signalled before the wait, so that the dialog can show the read in progress.
    m_busy = true;
    emit changed();
    BreakoutConfig config;
    // Without a repository or channel nothing is read, and the empty configuration is applied by
    // the same steps below.
    if (QPointer<BreakoutRepository> repository = m_repository; repository && !m_channelId.isEmpty()) {
        QCoro::Task<BreakoutConfig> reading = repository->fetch(m_channelId);
        try {
            config = co_await std::move(reading);
        } catch (...) {
            // Read as the empty configuration, like a service failure.
        }
        // The session may be gone after the wait, whether the read succeeded or threw.
        if (!guard.alive())
            co_return;
    }
    m_busy = false;
    m_config = config;
    // An unconfigured answer keeps the mode already chosen; likewise an answer without rooms keeps
    // the room count.
    if (config.mode != BreakoutMode::nonConfigure)
        m_mode = config.mode;
    if (!config.rooms.isEmpty())
        m_roomCount = int(config.rooms.size());
    // Starts again from the service's answer, so assignments made here and not sent are lost at
    // each read.
    m_assignments.clear();
    // In room order: someone listed in two rooms stays in the later one.
    for (const BreakoutRoom &room : std::as_const(config.rooms)) {
        // With b listed in room 0 and again in room 1, the second insert replaces the first and b
        // ends at 1.
        for (const QString &userId : room.assignedUserIds)
            m_assignments.insert(userId, int(room.index));
    }
    publishPeople();
    emit changed();
}

// Takes the task by value, so that it lives in this coroutine's frame until it ends; callers start
// it and do not wait.
QCoro::Task<> BreakoutSession::agir(QCoro::Task<bool> action, bool reload, bool clearMessage)
{
    const LifetimeGuard guard(this);
    // Clears the refusal of the previous action, so that it is not shown while this one is
    // pending.
    m_refused = false;
    emit changed();
    bool taken = false;
    try {
        taken = co_await std::move(action);
    } catch (...) {
        // Told as a refusal, like a service failure.
    }
    if (!guard.alive())
        co_return;
    // Counts refusals and exceptions too, but not an answer that comes after the session is gone.
    ++m_answered;
    m_refused = !taken;
    if (taken && clearMessage)
        m_message.clear();
    // Sent before broadcastSent, so that whoever handles that signal finds the message already
    // emptied.
    emit changed();
    if (taken && clearMessage)
        emit broadcastSent();
    // A refused action skips the read, which keeps the unsent assignments for another try.
    if (taken && reload)
        relever();
}

void BreakoutSession::configure()
{
    if (m_repository)
        agir(m_repository->configure(m_channelId, m_mode, m_roomCount), true, false);
}

void BreakoutSession::toggleRooms()
{
    if (!m_repository)
        return;
    // The direction follows the configuration last read; the reload after a taken action is what
    // updates it for the next press.
    if (m_config.running)
        agir(m_repository->arreter(m_channelId), true, false);
    else
        agir(m_repository->demarrer(m_channelId), true, false);
}

void BreakoutSession::sendAssignments()
{
    // With nobody assigned, nothing is sent.
    if (m_repository && !m_assignments.isEmpty())
        agir(m_repository->assigner(m_channelId, m_assignments), true, false);
}

void BreakoutSession::join(const QString &roomId)
{
    // The reload brings the member's new room into m_config, where myRoomId() looks for it.
    if (m_repository)
        agir(m_repository->rejoindreLaSalle(m_channelId, roomId), true, false);
}

void BreakoutSession::toggleHelp()
{
    const QString room = myRoomId();
    // Help is asked for a room, so a member assigned to none has nothing to toggle.
    if (!m_repository || room.isEmpty())
        return;
    if (helpRequested())
        agir(m_repository->retirerAssistance(m_channelId, room), true, false);
    else
        agir(m_repository->demanderAssistance(m_channelId, room), true, false);
}

void BreakoutSession::broadcast()
{
    const QString text = m_message.trimmed();
    // No reload, since the rooms stay as they are; the field is cleared only when the service took
    // the message, so a refused text can be sent again.
    if (m_repository && !text.isEmpty())
        agir(m_repository->diffuser(m_channelId, text), false, true);
}

void BreakoutSession::publishPeople()
{
    QList<BreakoutPersonRow> rows;
    QSet<QString> seen;
    for (const Person &person : std::as_const(m_persons)) {
        // One row per person, even when the roster names someone twice.
        if (seen.contains(person.id))
            continue;
        seen.insert(person.id);
        // Someone without an assignment gets -1, the value roomChoices() offers for no room.
        rows.append(BreakoutPersonRow{person.id, person.name, m_assignments.value(person.id, -1)});
    }
    m_people.apply(rows);
}

} // namespace vesk::meeting
