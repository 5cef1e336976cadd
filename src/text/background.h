// Background threads: a job's helper threads give way to the window.
//   text::AsBackground();   // on a thread that reads, checks or writes files for a job
// Lowers the calling thread's scheduling priority a little (nice +5), so that while a job
// keeps every processor busy the window and its page still get one at once: the first file
// of an import shows sooner and typing stays smooth. Alone on the machine such a thread runs
// as fast as before. Where the system has no priority per thread, it does nothing.
#pragma once

namespace lumora::text {

void AsBackground();

}  // namespace lumora::text
