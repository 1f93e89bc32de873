#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace vesk::webrtc {

// Hands work from GStreamer's threads to the UI thread for one owner. Foreign threads hold the
// shared bridge (never the owner itself); the work runs on the UI thread only while the owner
// is still attached, so a callback that arrives after the owner went is dropped there.
class UiBridge : public std::enable_shared_from_this<UiBridge> {
public:
    static std::shared_ptr<UiBridge> create(QObject *owner);

    // Any thread. Runs `work` on the UI thread, unless the owner was detached by then.
    void post(std::function<void()> work);

    // UI thread only, from the owner's teardown.
    void detach() { m_owner = nullptr; }
    bool attached() const { return m_owner != nullptr; }

private:
    explicit UiBridge(QObject *owner) : m_owner(owner) { }
    QObject *m_owner; // read and written on the UI thread only
};

// For g_signal_connect_data: a heap copy of the bridge that GLib frees with the handler.
std::shared_ptr<UiBridge> *newBridgeRef(const std::shared_ptr<UiBridge> &bridge);
void freeBridgeRef(void *data, struct _GClosure *);

} // namespace vesk::webrtc
