/*
 * Compares the current thread with the application object's thread; false without an application.
 */
#include "core/platform/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace vesk {

bool isUiThread()
{
    const auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace vesk
