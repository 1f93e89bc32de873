/*
 * Reads the device lists from the meeting's holder once, then answers from that copy which devices
 * exist, what they are called and which is in use. Choices go to the holder asynchronously, and
 * `changed` makes QML read the device in use again, since it is computed on demand and not stored
 * here. Each coroutine holds a lifetime guard, because the dialog may be destroyed while an answer
 * is pending.
 */
#include "meeting_device_choices.h"

#include "core/state/lifetime_guard.h"
#include "features/meeting/application/meeting_cubit.h"
#include "l10n/app_l10n.h"

namespace vesk::meeting {

MeetingDeviceChoices::MeetingDeviceChoices(QObject *parent) : QObject(parent) { }

void MeetingDeviceChoices::setCubit(MeetingCubit *cubit)
{
    if (m_cubit == cubit)
        return;
    m_cubit = cubit;
    emit cubitChanged();
}

void MeetingDeviceChoices::load()
{
    // A second call during a read, or after one has finished, does nothing, so two reads never
    // overlap.
    if (!m_cubit || m_loading || m_lists)
        return;
    m_loading = true;
    // The lambda captures nothing and takes its values as parameters: parameters are kept in the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    [](MeetingDeviceChoices *self, QPointer<MeetingCubit> cubit) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        MediaDeviceList lists = co_await cubit->peripheriques();
        // Nothing of `self` may be touched after the wait until this check has passed.
        if (!guard.alive())
            co_return;
        self->m_loading = false;
        self->m_lists = std::move(lists);
        emit self->changed();
    }(this, m_cubit);
}

QString MeetingDeviceChoices::nameOf(AppL10n *l10n, const QString &deviceId) const
{
    // No names exist before the lists are read; QML has to call again after `changed`, because
    // this is a method and not a property.
    if (!m_lists)
        return QString();
    const bool french = l10n != nullptr && l10n->isFrench();
    for (const QList<MediaDevice> *devices : {&m_lists->audioInputs, &m_lists->audioOutputs, &m_lists->videoInputs})
        for (qsizetype index = 0; index < devices->size(); ++index)
            if (devices->at(index).deviceId == deviceId)
                return deviceName(*devices, index, french);
    return QString();
}

void MeetingDeviceChoices::chooseMicrophone(const QString &deviceId)
{
    if (m_cubit)
        report(deviceId, m_cubit->choisirMicro(deviceId));
}

void MeetingDeviceChoices::chooseSpeaker(const QString &deviceId)
{
    if (!m_cubit)
        return;
    [](MeetingDeviceChoices *self, QPointer<MeetingCubit> cubit, QString id) -> QCoro::Task<> {
        const LifetimeGuard guard(self);
        co_await cubit->choisirSortie(id);
        if (!guard.alive())
            co_return;
        emit self->changed();
        // Success is judged by asking the holder afterwards whether this id is now its chosen
        // output. A holder that went away during the wait counts as a failure.
        emit self->deviceChosen(id, cubit && cubit->chosenDevice(kindName(MediaDeviceKind::audioOutput)) == id);
    }(this, m_cubit, deviceId);
}

void MeetingDeviceChoices::chooseCamera(const QString &deviceId)
{
    if (m_cubit)
        report(deviceId, m_cubit->choisirCamera(deviceId));
}

// Both parameters are taken by value, since the caller returns while the choice may still be
// running. The microphone and the camera share this path because their tasks yield a bool.
QCoro::Task<> MeetingDeviceChoices::report(QString deviceId, QCoro::Task<bool> choice)
{
    const LifetimeGuard guard(this);
    const bool chosen = co_await std::move(choice);
    if (!guard.alive())
        co_return;
    // Sent even after a failed choice, and ahead of `deviceChosen`, so a handler of that signal
    // finds the device in use already refreshed.
    emit changed();
    emit deviceChosen(deviceId, chosen);
}

QString MeetingDeviceChoices::deviceName(const QList<MediaDevice> &devices, qsizetype index, bool french)
{
    if (index < 0 || index >= devices.size())
        return QString();
    const MediaDevice &device = devices.at(index);
    // The trim only decides whether the label is blank; a label with text is returned with its
    // spaces.
    if (!device.label.trimmed().isEmpty())
        return device.label;
    // A device listed twice reads as its first listing.
    qsizetype first = index;
    // Looks for an earlier entry with the same id, so both listings get one number. With blank
    // labels and ids a, b, a, index 2 finds index 0 and reads "Device 1", and the number 3 is
    // never used.
    for (qsizetype earlier = 0; earlier < index; ++earlier)
        if (devices.at(earlier).deviceId == device.deviceId) {
            first = earlier;
            break;
        }
    return (french ? QStringLiteral("Périphérique %1") : QStringLiteral("Device %1")).arg(first + 1);
}

qsizetype MeetingDeviceChoices::inUse(const QList<MediaDevice> &devices, const std::optional<QString> &chosen)
{
    if (devices.isEmpty())
        return -1;
    qsizetype byDefault = -1;
    for (qsizetype index = 0; index < devices.size(); ++index) {
        // A match on the chosen id ends the search, even when a default came earlier. Otherwise
        // the first default wins: with defaults at 1 and 3 and a chosen id that is not listed, the
        // result is 1.
        if (chosen && devices.at(index).deviceId == *chosen)
            return index;
        if (byDefault < 0 && devices.at(index).isDefault)
            byDefault = index;
    }
    return byDefault >= 0 ? byDefault : 0;
}

const QList<MediaDevice> &MeetingDeviceChoices::devicesOf(MediaDeviceKind kind) const
{
    // The method returns a reference, so the empty answer must outlive the call.
    static const QList<MediaDevice> none;
    if (!m_lists)
        return none;
    switch (kind) {
    case MediaDeviceKind::audioInput: return m_lists->audioInputs;
    case MediaDeviceKind::audioOutput: return m_lists->audioOutputs;
    case MediaDeviceKind::videoInput: return m_lists->videoInputs;
    }
    return none;
}

QStringList MeetingDeviceChoices::idsOf(MediaDeviceKind kind) const
{
    QStringList ids;
    for (const MediaDevice &device : devicesOf(kind))
        ids << device.deviceId;
    return ids;
}

QString MeetingDeviceChoices::inUseOf(MediaDeviceKind kind) const
{
    const QList<MediaDevice> &devices = devicesOf(kind);
    // Without a holder there is no chosen id, and the system default or the first device is taken.
    const qsizetype index = inUse(devices, m_cubit ? m_cubit->chosenDevice(kindName(kind)) : std::optional<QString>());
    return index >= 0 ? devices.at(index).deviceId : QString();
}

QString MeetingDeviceChoices::kindName(MediaDeviceKind kind)
{
    // These strings are the keys under which the holder is asked for its chosen device.
    switch (kind) {
    case MediaDeviceKind::audioInput: return QStringLiteral("audioinput");
    case MediaDeviceKind::audioOutput: return QStringLiteral("audiooutput");
    case MediaDeviceKind::videoInput: return QStringLiteral("videoinput");
    }
    return QString();
}

} // namespace vesk::meeting
