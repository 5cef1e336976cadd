// The command line's memory allocator settings.
//
// A command reads a whole file into many small allocations, works on them for well under a
// second and exits, so with 4 KiB pages much of its time would go on first-touch page
// faults (about 11 µs each on a virtual machine, against about 135 µs for a whole 2 MiB
// huge page). jemalloc backs its memory with transparent huge pages instead. One arena
// keeps the number of fresh huge pages (each zeroed on first touch) down, and small
// per-thread caches (a quarter of the usual slots, sizes up to 4 KiB) keep each of a job's
// short-lived threads from claiming memory it never uses: 10,000 cues take about a fifth
// less time than with the usual caches. jemalloc reads this string once, at start-up;
// MALLOC_CONF in the environment still overrides it.
//
// The kernel can only put a huge page on a 2 MiB-aligned range, and jemalloc maps its
// memory at page alignment, so the mappings it grows by (2.5 MiB, 3 MiB, ...) would mostly
// fall back to 4 KiB pages. The arena's extent hooks are therefore the defaults with one
// change: fresh mappings are asked for at 2 MiB alignment. A 10,000-cue shift then takes a
// third of the page faults and about a fifth less time.
#if LUMORA_JEMALLOC
#include <jemalloc/jemalloc.h>

#include <cstddef>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf =
    "thp:always,metadata_thp:disabled,narenas:1,tcache_max:4096,lg_tcache_nslots_mul:-2";
}

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

extent_hooks_t* defaults = nullptr;  // jemalloc's own hooks, which do the work
extent_hooks_t aligned;              // a copy of them with alignedAlloc for alloc

// Only a fresh mapping (no address asked for) can be placed; growing one in place cannot.
void* alignedAlloc(extent_hooks_t*, void* addr, size_t size, size_t alignment, bool* zero,
                   bool* commit, unsigned arena) {
  if (addr == nullptr && alignment < kHugePage) alignment = kHugePage;
  return defaults->alloc(defaults, addr, size, alignment, zero, commit, arena);
}

// Runs before main, while the process has one thread. Should jemalloc refuse, its own
// hooks stay: only speed is lost.
__attribute__((constructor)) void installAlignedHooks() {
  size_t size = sizeof(defaults);
  if (mallctl("arena.0.extent_hooks", &defaults, &size, nullptr, 0) != 0 || defaults == nullptr) {
    return;
  }
  aligned = *defaults;
  aligned.alloc = alignedAlloc;
  extent_hooks_t* hooks = &aligned;
  mallctl("arena.0.extent_hooks", nullptr, nullptr, &hooks, sizeof(hooks));
}

}  // namespace
#endif
