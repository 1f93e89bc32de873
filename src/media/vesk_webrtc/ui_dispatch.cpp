/*
 * Queues work from any thread on the application's event loop and drops it there if the owner has
 * detached. Without an application the work is discarded at once.
 */
#include "ui_dispatch.h"

#include <QCoreApplication>

namespace vesk::webrtc {

std::shared_ptr<UiBridge> UiBridge::create(QObject *owner)
{
    return std::shared_ptr<UiBridge>(new UiBridge(owner));
}

void UiBridge::post(std::function<void()> work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even from the UI thread, so work does not run inside post. The captured pointer keeps
    // the bridge alive until the owner check.
    QMetaObject::invokeMethod(
        app,
        [self = shared_from_this(), work = std::move(work)] {
            if (self->m_owner)
                work();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<UiBridge> *newBridgeRef(const std::shared_ptr<UiBridge> &bridge)
{
    return new std::shared_ptr<UiBridge>(bridge);
}

void freeBridgeRef(void *data, struct _GClosure *)
{
    delete static_cast<std::shared_ptr<UiBridge> *>(data);
}

} // namespace vesk::webrtc
