/*
 * Reads a call's attendance through the cubit and turns it into rows for the list model. load()
 * starts charger() once; its answer, even a missing one, fills the rows and ends the loading
 * state. copyCsv() is independent of that: copier() fetches the export, puts it on the clipboard
 * and signals the outcome. The cubit must be set before either is called, since neither waits for
 * one.
 */
#include "features/meeting/presentation/attendance_report.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesk::meeting {

QHash<int, QByteArray> AttendanceRowModel::roleNames() const
{
    return {{DisplayNameRole, "displayName"}, {HostRole, "host"}, {DurationRole, "duration"}};
}

QVariant AttendanceRowModel::roleData(const AttendanceRow &row, int role) const
{
    switch (role) {
    case DisplayNameRole: return row.displayName;
    case HostRole: return row.host;
    case DurationRole: return row.duration;
    default: return {};
    }
}

AttendanceReport::AttendanceReport(QObject *parent) : QObject(parent), m_entries(this) { }

MeetingCubit *AttendanceReport::cubit() const
{
    return m_cubit;
}

void AttendanceReport::setCubit(MeetingCubit *cubit)
{
    if (cubit == m_cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void AttendanceReport::load()
{
    if (m_started)
        return;
    // Set before the read and not reset here, so a later call does nothing, even after a read that
    // gave no report.
    m_started = true;
    charger();
}

QCoro::Task<> AttendanceReport::charger()
{
    const LifetimeGuard guard(this);
    std::optional<QList<CallAttendanceEntry>> entries;
    // Without a cubit the read is skipped and the empty list below is applied at once.
    if (QPointer<MeetingCubit> cubit = m_cubit) {
        QCoro::Task<std::optional<QList<CallAttendanceEntry>>> reading = cubit->attendanceReport();
        entries = co_await std::move(reading);
        if (!guard.alive())
            co_return;
    }
    // A report that could not be read becomes an empty list, which makes available() false once
    // loading ends.
    m_entries.apply(rowsOf(entries.value_or(QList<CallAttendanceEntry>())));
    // Cleared after the rows are in place, so that one changed() announces both and available()
    // reads right.
    m_loading = false;
    emit changed();
}

void AttendanceReport::copyCsv()
{
    // copier() uses the cubit without checking it, so the check belongs here.
    if (m_cubit)
        copier();
}

QCoro::Task<> AttendanceReport::copier()
{
    const LifetimeGuard guard(this);
    QPointer<MeetingCubit> cubit = m_cubit;
    QCoro::Task<std::optional<QString>> reading = cubit->attendanceReportCsv();
    const std::optional<QString> csv = co_await std::move(reading);
    if (!guard.alive())
        co_return;
    // A missing or empty export leaves the clipboard's present content alone.
    const bool copied = csv && !csv->isEmpty();
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard && copied)
        clipboard->setText(*csv);
    emit csvCopied(copied);
}

QString AttendanceReport::durationText(std::optional<qint64> seconds)
{
    if (!seconds)
        return QStringLiteral("—");
    // A negative duration counts as zero and shows "00:00". For 3725 seconds, hours is 1, the
    // minutes are 125 / 60 = 2 and the rest is 5, giving "1:02:05".
    const qint64 s = std::max<qint64>(0, *seconds);
    const qint64 hours = s / 3600;
    const QString minutes = QStringLiteral("%1").arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
    const QString rest = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return minutes + QLatin1Char(':') + rest;
    return QString::number(hours) + QLatin1Char(':') + minutes + QLatin1Char(':') + rest;
}

QList<AttendanceRow> AttendanceReport::rowsOf(const QList<CallAttendanceEntry> &entries)
{
    QList<AttendanceRow> rows;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The role must match HOST exactly, capitals included; a missing display name becomes an
        // empty one.
        const CallAttendanceEntry &entry = entries.at(i);
        // The position keeps two stays of one person apart.
        rows.append(
            AttendanceRow{QString::number(i) + QLatin1Char('/') + entry.userId, entry.displayName.value_or(QString()),
                entry.role == QLatin1String("HOST"), durationText(entry.durationSeconds)});
    }
    return rows;
}

} // namespace vesk::meeting
