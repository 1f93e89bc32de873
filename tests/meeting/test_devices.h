#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace vesk::test {

// Cameras, microphones and speakers made of GStreamer's test elements, listed by a device
// provider of our own, so the real device monitor sees them come and go as plugged devices.
// `path` is the device's node ("device.path"); its id is then "<kind>:<path>".
enum class TestDeviceKind { camera, microphone, speaker };

// What a sound server's provider adds to a device: the server's own name for it (the provider's
// "internal-name") and further properties (e.g. "node.name", "device.class").
struct TestDeviceExtras {
    QString soundServerName;
    QList<QPair<QString, QString>> properties;
};

void plugTestDevice(TestDeviceKind kind, const QString &path, const QString &label, const QString &element,
    const TestDeviceExtras &extras = {});
void unplugTestDevice(const QString &path);
// Buffers a test speaker played so far.
int playedBuffers(const QString &path);

} // namespace vesk::test
