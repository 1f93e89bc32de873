#pragma once

#include "core/state/keyed_list_model.h"
#include "features/meeting/data/call_session_repository.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk::meeting {

class MeetingCubit;

// One line of the attendance report as the dialog shows it.
struct AttendanceRow {
    QString key;
    QString displayName; // as the service gave it; may be empty
    bool host = false;
    QString duration;
    friend bool operator==(const AttendanceRow &, const AttendanceRow &) = default;
};

class AttendanceRowModel : public KeyedListModel<AttendanceRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AttendanceReport")
public:
    enum Role { DisplayNameRole = Qt::UserRole + 1, HostRole, DurationRole };
    using KeyedListModel::KeyedListModel;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString rowKey(const AttendanceRow &row) const override { return row.key; }
    QVariant roleData(const AttendanceRow &row, int role) const override;
};

// The attendance report dialog's state for one opening: the call's attendance read once through
// the meeting's holder, and the copy of the service's CSV export to the clipboard. Answers that
// come after the dialog (which owns this object) closed are dropped.
class AttendanceReport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // A report with at least one line (else the dialog says it could not get one).
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(vesk::meeting::AttendanceRowModel *entries READ entries CONSTANT)
public:
    explicit AttendanceReport(QObject *parent = nullptr);

    MeetingCubit *cubit() const;
    void setCubit(MeetingCubit *cubit);
    bool loading() const { return m_loading; }
    bool available() const { return !m_loading && !m_entries.rows().isEmpty(); }
    AttendanceRowModel *entries() { return &m_entries; }

    // Reads the report (once per opening).
    Q_INVOKABLE void load();
    // Puts the service's CSV export on the clipboard when it is a text; nothing is said either way.
    Q_INVOKABLE void copyCsv();

    // "—" without a duration; m:ss on two digits each under an hour ("00:59"), else h:mm:ss.
    static QString durationText(std::optional<qint64> seconds);
    static QList<AttendanceRow> rowsOf(const QList<CallAttendanceEntry> &entries);

signals:
    void cubitChanged();
    void changed();
    // The copy ended; `copied` false when the export was missing or empty.
    void csvCopied(bool copied);

private:
    QCoro::Task<> charger();
    QCoro::Task<> copier();

    QPointer<MeetingCubit> m_cubit;
    bool m_loading = true;
    bool m_started = false;
    AttendanceRowModel m_entries;
};

} // namespace vesk::meeting
