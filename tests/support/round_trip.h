#pragma once

#include <QUrl>

namespace vesk::test {

// Sends one GET to `url` from this thread and waits (at most 5 s) for its answer, whatever it is.
// Negative checks use it after a late answer went out: an answer sent after that one has come
// back, so the network stack of this thread has read the earlier one by then, and whatever the
// code under test would do with it has been done.
bool httpRoundTrip(const QUrl &url);

} // namespace vesk::test
