#pragma once

namespace vesk {

// For the last handler of a catch that lets a task's failure go (a background read, a
// best-effort clean-up): called inside `catch (...)`, it logs the failure being handled as a
// warning naming `place`, the first time that place meets one only, so a heart-beat that keeps
// failing cannot fill the log. The words come from describeFailure: never a token or a body.
// `place` is a string literal. Safe on any thread.
void logUnexpectedFailure(const char *place);

} // namespace vesk
