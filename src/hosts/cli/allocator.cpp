// The command line's memory allocator settings.
//
// A command reads a whole file into many small allocations, works on them for well under a
// second and exits, so with 4 KiB pages much of its time would go on first-touch page
// faults. jemalloc backs its memory with transparent huge pages instead, one fault per
// 2 MiB. One arena keeps the number of fresh huge pages (each zeroed on first touch) down,
// and small per-thread caches (a quarter of the usual slots, sizes up to 4 KiB) keep each
// of a job's short-lived threads from claiming memory it never uses: 10,000 cues take about
// a fifth less time than with the usual caches. jemalloc reads this string once, at
// start-up; MALLOC_CONF in the environment still overrides it.
#if LUMORA_JEMALLOC
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf =
    "thp:always,metadata_thp:disabled,narenas:1,tcache_max:4096,lg_tcache_nslots_mul:-2";
}
#endif
