#include "text/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora::text {

void PreferLargePages(const void* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kBlock = uintptr_t{2} << 20;
  if (p == nullptr || n < 2 * kBlock) return;
  auto start = reinterpret_cast<uintptr_t>(p);
  uintptr_t first = (start + kBlock - 1) & ~(kBlock - 1);
  uintptr_t last = (start + n) & ~(kBlock - 1);
  if (last <= first) return;
  // Refusal (no huge-page support, a kernel that forbids it) changes nothing; ignore it.
  (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace lumora::text
