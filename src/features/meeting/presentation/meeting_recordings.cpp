/*
 * Mirrors the cubit's recordings into a list model and passes the dialog's actions back to the
 * cubit. Each stateChanged runs follow, which rebuilds the rows with rowsOf and applies them to
 * the model. Actions travel the other way: the cubit's task is awaited in act, which announces the
 * outcome but leaves the rows alone, so a change is seen when the cubit's next state arrives.
 */
#include "features/meeting/presentation/meeting_recordings.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "features/meeting/presentation/meeting_wording.h"

namespace vesk::meeting {

RecordingRowModel::RecordingRowModel(QObject *parent) : KeyedListModel(parent)
{
    // Updating a row in place leaves the count as it was, so insertions and removals are what
    // count's binding needs to hear of.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordingRowModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordingRowModel::countChanged);
}

QHash<int, QByteArray> RecordingRowModel::roleNames() const
{
    return {{RecordingIdRole, "recordingId"}, {StatusRole, "status"}, {DurationRole, "duration"},
        {RecordingNowRole, "recordingNow"}, {SharedRole, "shared"}, {ActionsRole, "actions"},
        {CanShareRole, "canShare"}, {CanStoreRole, "canStore"}};
}

QVariant RecordingRowModel::roleData(const RecordingRow &row, int role) const
{
    switch (role) {
    case RecordingIdRole: return row.id;
    case StatusRole: return row.status;
    case DurationRole: return row.duration;
    case RecordingNowRole: return row.recordingNow;
    case SharedRole: return row.shared;
    case ActionsRole: return row.actions;
    case CanShareRole: return row.canShare;
    case CanStoreRole: return row.canStore;
    default: return {};
    }
}

MeetingRecordings::MeetingRecordings(QObject *parent) : QObject(parent), m_rows(this) { }

MeetingCubit *MeetingRecordings::cubit() const
{
    return m_cubit;
}

void MeetingRecordings::setCubit(MeetingCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    // The old cubit must be let go first, or its later states would keep triggering follow. On the
    // first call the connection is still empty and this does nothing.
    disconnect(m_following);
    m_cubit = cubit;
    if (cubit)
        m_following = connect(cubit, &MeetingCubit::stateChanged, this, &MeetingRecordings::follow);
    // Run once by hand, because the signal tells of later changes only: this shows the new cubit's
    // present list, or empties the rows when the cubit is null.
    follow();
    emit cubitChanged();
}

void MeetingRecordings::follow()
{
    if (!m_cubit) {
        m_rows.apply({});
        return;
    }
    const MeetingState &state = m_cubit->state();
    m_rows.apply(rowsOf(state.recordings, state.moderator));
}

void MeetingRecordings::load()
{
    if (m_cubit)
        m_cubit->loadRecordings();
}

void MeetingRecordings::share(const QString &recordingId)
{
    if (m_cubit)
        act(QStringLiteral("share"), recordingId, m_cubit->shareRecording(recordingId));
}

void MeetingRecordings::store(const QString &recordingId)
{
    if (m_cubit)
        act(QStringLiteral("store"), recordingId, m_cubit->storeRecording(recordingId));
}

void MeetingRecordings::remove(const QString &recordingId)
{
    // The outcome is announced under the name "delete", not "remove".
    if (m_cubit)
        act(QStringLiteral("delete"), recordingId, m_cubit->deleteRecording(recordingId));
}

QCoro::Task<> MeetingRecordings::act(QString action, QString recordingId, QCoro::Task<bool> task)
{
    const LifetimeGuard guard(this);
    const bool accepted = co_await std::move(task);
    // The dialog may have closed during the wait; the guard lives in the coroutine's frame, so it
    // can still be asked.
    if (guard.alive())
        emit acted(action, recordingId, accepted);
}

QString MeetingRecordings::statusLabel(AppL10n *l10n, const QString &status)
{
    if (!l10n)
        return {};
    // The comparisons are case-sensitive: "ready" in lower case would get the processing text.
    if (status == QLatin1String("RECORDING"))
        return pick(*l10n, "Recording", "En cours");
    if (status == QLatin1String("READY"))
        return pick(*l10n, "Ready", "Prêt");
    if (status == QLatin1String("STORED"))
        return pick(*l10n, "Stored", "Conservé");
    if (status == QLatin1String("FAILED"))
        return pick(*l10n, "Recording failed", "Échec de l'enregistrement");
    // Processing, and any state the service may add (a paused recording among them).
    return pick(*l10n, "Processing…", "Traitement en cours…");
}

QString MeetingRecordings::durationText(std::optional<qint64> seconds)
{
    if (!seconds || *seconds <= 0)
        return {};
    // 3725 seconds give 3725 / 60 = 62 and a remainder of 5, shown as "62:05".
    return QString::number(*seconds / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(*seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<RecordingRow> MeetingRecordings::rowsOf(const QList<CallRecording> &recordings, bool moderator)
{
    QList<RecordingRow> rows;
    for (const CallRecording &recording : recordings) {
        // Share and store each need this flag and their own mark still unset: a moderator's
        // finished recording that is shared but not stored gets canShare false and canStore true.
        const bool actions = moderator && recording.pret();
        rows.append(
            RecordingRow{recording.id, recording.status, durationText(recording.durationSeconds), recording.enCours(),
                recording.partage(), actions, actions && !recording.partage(), actions && !recording.conserve()});
    }
    return rows;
}

} // namespace vesk::meeting
