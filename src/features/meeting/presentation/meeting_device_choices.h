#pragma once

#include "features/meeting/data/media_devices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace vesk {
class AppL10n;
}

namespace vesk::meeting {

class MeetingCubit;

// The machine's microphones, speakers and cameras as the device settings dialog of a live
// meeting shows them: read once from the holder, each kind with the device in use (the one
// chosen in this meeting, else the system's default), which a successful choice replaces.
class MeetingDeviceChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/meeting/application/meeting_cubit.h")
    Q_MOC_INCLUDE("l10n/app_l10n.h")
    Q_PROPERTY(vesk::meeting::MeetingCubit *cubit READ cubit WRITE setCubit NOTIFY cubitChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // Device ids in list order.
    Q_PROPERTY(QStringList microphones READ microphones NOTIFY changed)
    Q_PROPERTY(QStringList speakers READ speakers NOTIFY changed)
    Q_PROPERTY(QStringList cameras READ cameras NOTIFY changed)
    Q_PROPERTY(QString microphoneInUse READ microphoneInUse NOTIFY changed)
    Q_PROPERTY(QString speakerInUse READ speakerInUse NOTIFY changed)
    Q_PROPERTY(QString cameraInUse READ cameraInUse NOTIFY changed)
public:
    explicit MeetingDeviceChoices(QObject *parent = nullptr);

    MeetingCubit *cubit() const { return m_cubit; }
    void setCubit(MeetingCubit *cubit);

    bool loaded() const { return m_lists.has_value(); }
    QStringList microphones() const { return idsOf(MediaDeviceKind::audioInput); }
    QStringList speakers() const { return idsOf(MediaDeviceKind::audioOutput); }
    QStringList cameras() const { return idsOf(MediaDeviceKind::videoInput); }
    QString microphoneInUse() const { return inUseOf(MediaDeviceKind::audioInput); }
    QString speakerInUse() const { return inUseOf(MediaDeviceKind::audioOutput); }
    QString cameraInUse() const { return inUseOf(MediaDeviceKind::videoInput); }

    // Reads the lists (once per dialog).
    Q_INVOKABLE void load();
    // The name a device reads as: its label, or "Device <n>" for a blank one, n its position.
    Q_INVOKABLE QString nameOf(vesk::AppL10n *l10n, const QString &deviceId) const;
    // Each takes effect at once; a device that cannot be selected keeps the one in use.
    Q_INVOKABLE void chooseMicrophone(const QString &deviceId);
    Q_INVOKABLE void chooseSpeaker(const QString &deviceId);
    Q_INVOKABLE void chooseCamera(const QString &deviceId);

    // The name of the device at `index` of `devices`, counted from 1 by its first listing.
    static QString deviceName(const QList<MediaDevice> &devices, qsizetype index, bool french);
    // The position of the device in use: `chosen` when listed, else the default, else the first;
    // -1 for an empty list.
    static qsizetype inUse(const QList<MediaDevice> &devices, const std::optional<QString> &chosen);

signals:
    void cubitChanged();
    void changed();
    // A choice ended: `chosen` false when the device could not be selected.
    void deviceChosen(const QString &deviceId, bool chosen);

private:
    // Shows the outcome of a choice once the holder answered.
    QCoro::Task<> report(QString deviceId, QCoro::Task<bool> choice);
    const QList<MediaDevice> &devicesOf(MediaDeviceKind kind) const;
    QStringList idsOf(MediaDeviceKind kind) const;
    QString inUseOf(MediaDeviceKind kind) const;
    static QString kindName(MediaDeviceKind kind);

    QPointer<MeetingCubit> m_cubit;
    std::optional<MediaDeviceList> m_lists;
    bool m_loading = false;
};

} // namespace vesk::meeting
