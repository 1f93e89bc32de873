#pragma once

namespace vesk {

// True on the thread that runs the application's event loop.
bool isUiThread();

} // namespace vesk

// Cheap guard for code that must only run on the UI thread (GStreamer, D-Bus and portal
// callbacks arrive elsewhere and must be handed over first). Compiled out in release builds.
#ifndef NDEBUG
#include <QtGlobal>
#define VESK_ASSERT_UI_THREAD() Q_ASSERT_X(::vesk::isUiThread(), Q_FUNC_INFO, "must run on the UI thread")
#else
#define VESK_ASSERT_UI_THREAD() ((void)0)
#endif
