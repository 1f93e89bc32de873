/*
 * Keeps a process-wide flag that, once set, stays set until the program ends.
 */
#include "prerequisites.h"

#include <atomic>

namespace vesk::test {

namespace {
std::atomic_bool missed = false;
}

bool peersRequired()
{
    return qEnvironmentVariable("VESK_REQUIRE_PEERS") == QLatin1String("1");
}

void noteMissingPrerequisite()
{
    missed = true;
}

bool missedPrerequisite()
{
    return missed;
}

} // namespace vesk::test
