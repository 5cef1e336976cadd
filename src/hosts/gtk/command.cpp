/*
 * Turns the arguments into a Command in one pass from left to right and supplies the texts for
 * help and version. Nothing here prints or opens a window; the caller acts on the result.
 */
#include "hosts/gtk/command.h"

#include <string_view>

#include "lumora/version.h"
#include "text/format.h"

namespace lumora::gtk {

Result<Command> ParseCommand(std::span<const char* const> args) {
  Command c;
  bool options = true;
  for (const char* arg : args) {
    std::string_view a(arg);
    if (a.empty()) continue;
    // A lone "-" counts as a file, and once "--" has cleared options every later argument that is
    // not empty does too: "-- --help" queues a file named "--help".
    if (!options || a == "-" || a.front() != '-') {
      c.files.emplace_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--help" || a == "-h") {
      c.action = Command::Action::Help;
      // Returning at once leaves later arguments unread, so "--help --bad" gives Help and no
      // error.
      return c;
    } else if (a == "--version") {
      c.action = Command::Action::Version;
      return c;
    } else if (a == "--new-window") {
      c.newWindow = true;
    } else {
      return Fail("unknown option " + text::Quote(a));
    }
  }
  return c;
}

std::string UsageText() {
  // The option list is written by hand and must be kept in step with the branches of ParseCommand.
  return "Usage: lumora [OPTION...] [FILE...]\n"
         "\n"
         "Opens the Lumora window, an offline workspace for inspecting and repairing\n"
         "subtitle files (SRT, WebVTT, ASS, SSA). The files and folders named are added\n"
         "to the queue, as if they had been dropped on the window; folders are searched\n"
         "for subtitle files. When Lumora already runs in this session, they are added\n"
         "to its window instead and this command ends.\n"
         "\n"
         "Options:\n"
         "  --new-window   open a window of its own, even when Lumora already runs\n"
         "  -h, --help     show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "Exit status:\n"
         "  0  the window was closed, or the files went to the running window\n"
         "  1  the window could not start (the reason is printed)\n"
         "  2  an unknown option\n";
}

std::string VersionText() { return "lumora " + std::string(kVersion) + "\n"; }

}  // namespace lumora::gtk
