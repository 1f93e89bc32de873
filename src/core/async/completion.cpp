#include "core/async/completion.h"

#include "core/platform/ui_thread.h"

#include <QCoreApplication>

namespace vesk::async_detail {

void post(std::function<void()> work)
{
    // Without an application (static destruction at exit) nothing can run any more.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    VESK_ASSERT_UI_THREAD();
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

} // namespace vesk::async_detail
