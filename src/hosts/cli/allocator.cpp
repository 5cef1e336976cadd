// The command line's memory allocator settings.
//
// A command reads a whole file into many small allocations, works on them for well under a
// second and exits, so with 4 KiB pages much of its time would go on first-touch page
// faults. jemalloc backs its memory with transparent huge pages instead, one fault per
// 2 MiB. One arena keeps the number of fresh huge pages (each zeroed on first touch) down;
// jemalloc's per-thread caches keep the threads from contending for it. jemalloc reads this
// string once, at start-up; MALLOC_CONF in the environment still overrides it.
#if LUMORA_JEMALLOC
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,metadata_thp:disabled,narenas:1";
}
#endif
