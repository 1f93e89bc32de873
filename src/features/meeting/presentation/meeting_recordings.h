#pragma once

#include "core/state/keyed_list_model.h"
#include "features/meeting/data/call_session_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// One recording as the recordings dialog shows it to this viewer.
struct RecordingRow {
    QString id;
    QString status; // the service's, upper case
    QString duration; // empty when unknown or zero
    bool recordingNow = false;
    bool shared = false;
    // The actions offered: only to a moderator, only for a finished recording.
    bool actions = false;
    bool canShare = false;
    bool canStore = false;
    friend bool operator==(const RecordingRow &, const RecordingRow &) = default;
};

class RecordingRowModel : public KeyedListModel<RecordingRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MeetingRecordings")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        RecordingIdRole = Qt::UserRole + 1,
        StatusRole,
        DurationRole,
        RecordingNowRole,
        SharedRole,
        ActionsRole,
        CanShareRole,
        CanStoreRole
    };
    explicit RecordingRowModel(QObject *parent = nullptr);
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows().size()); }

signals:
    void countChanged();

protected:
    QString rowKey(const RecordingRow &row) const override { return row.id; }
    QVariant roleData(const RecordingRow &row, int role) const override;
};

// The recordings dialog's state while it is open: the call's recordings as the meeting's holder
// has them now (it follows every new state), and the moderator's share, store and delete, whose
// outcome shows through the holder's reloaded list. Nothing is awaited once the dialog is gone.
class MeetingRecordings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(vesk::meeting::RecordingRowModel *recordings READ recordings CONSTANT)
public:
    explicit MeetingRecordings(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    RecordingRowModel *recordings() { return &m_rows; }

    // Asks the holder to read the list again (not awaited: the list follows the holder).
    Q_INVOKABLE void load();
    Q_INVOKABLE void share(const QString &recordingId);
    Q_INVOKABLE void store(const QString &recordingId);
    // After the member confirmed.
    Q_INVOKABLE void remove(const QString &recordingId);

    Q_INVOKABLE static QString statusLabel(vesk::AppL10n *l10n, const QString &status);
    // Whole minutes (past 59 too), ":", seconds on two digits; empty without a length above 0.
    static QString durationText(std::optional<qint64> seconds);
    static QList<RecordingRow> rowsOf(const QList<CallRecording> &recordings, bool moderator);

signals:
    void cubitChanged();
    // An action ended (what tests wait on); the list shows its effect.
    void acted(const QString &action, const QString &recordingId, bool accepted);

private:
    void follow();
    QCoro::Task<> act(QString action, QString recordingId, QCoro::Task<bool> task);

    QPointer<MeetingCubit> m_cubit;
    QMetaObject::Connection m_following;
    RecordingRowModel m_rows;
};

} // namespace vesk::meeting
