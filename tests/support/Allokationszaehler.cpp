// The replacements sit in a file of their own: inlined into a test's code,
// GCC 12 at -O2 takes the free() of a pointer from operator new for a
// mismatched pair (-Wmismatched-new-delete), though both are ours.
#include "support/Allokationszaehler.h"

#include <cstdlib>
#include <new>

namespace qxr::test {
std::atomic<bool> allokationenZaehlen{false};
std::atomic<long> allokationen{0};
} // namespace qxr::test

void* operator new(std::size_t n)
{
    if (qxr::test::allokationenZaehlen)
        ++qxr::test::allokationen;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
