// Counts the allocations of the test binary this helper is linked into: it
// replaces the global operator new and delete. Linked only into the binaries
// that check that a path allocates nothing.
#pragma once

#include <atomic>

namespace qxr::test {

// While true, every operator new counts into allokationen.
extern std::atomic<bool> allokationenZaehlen;
extern std::atomic<long> allokationen;

} // namespace qxr::test
