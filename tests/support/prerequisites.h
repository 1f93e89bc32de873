#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

namespace vesk::test {

// Set by CI (VESK_REQUIRE_PEERS=1): every peer a test needs must be there, so a missing one is a
// failure. Elsewhere a test whose peer is missing skips and says why.
bool peersRequired();

// Marks that a test function skipped for want of a peer; the test main then ends with
// kSkippedExitCode so ctest shows the entry as skipped rather than passed.
void noteMissingPrerequisite();
bool missedPrerequisite();
constexpr int kSkippedExitCode = 77;

} // namespace vesk::test

// Ends the running test function unless `available`: skipped with `reason`, or failed under
// VESK_REQUIRE_PEERS=1. In initTestCase it ends the whole test.
#define VESK_REQUIRE_PREREQUISITE(available, reason)                                                                   \
    do {                                                                                                               \
        if (!(available)) {                                                                                            \
            const QByteArray vesk_why_ = QString(reason).toUtf8();                                                     \
            if (vesk::test::peersRequired())                                                                           \
                QFAIL(("missing prerequisite (VESK_REQUIRE_PEERS=1): " + vesk_why_).constData());                      \
            vesk::test::noteMissingPrerequisite();                                                                     \
            QSKIP(("missing prerequisite: " + vesk_why_).constData());                                                 \
        }                                                                                                              \
    } while (false)
