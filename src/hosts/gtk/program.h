// The `lumora` program from its arguments to its exit status: --help and --version print
// and end without a display; otherwise the files are handed to a Lumora that already runs
// in this session, or this process checks the web runtime and opens the window with them
// queued. Exit status 0 after a normal close (or a hand-over); 1 when the window cannot
// start, after one line on standard error (and an error box when there is a display to
// show it on); 2 for an unknown option.
#pragma once

#include <span>

#include "hosts/gtk/host.h"

namespace lumora::gtk {

// args: the arguments after the program's name. options: for test programs that watch the
// window from inside; the product passes none.
int RunProgram(std::span<const char* const> args, HostOptions options = {});

}  // namespace lumora::gtk
