// The `lumora` command line, read without GTK (so --help and --version need no display):
//   lumora [--new-window] [FILE...]   open the window with these files and folders queued
//   lumora --help | -h                print the usage and end
//   lumora --version                  print "lumora VERSION" and end
// "--" ends the options: every later argument is a file, even one that starts with "-".
// An empty argument names nothing and is skipped.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "text/error.h"

namespace lumora::gtk {

struct Command {
  enum class Action { Window, Help, Version };
  Action action = Action::Window;
  bool newWindow = false;          // never hand the files to a Lumora that already runs
  std::vector<std::string> files;  // as given: paths, relative or absolute, or file: URIs
};

// Reads the arguments after the program's name. --help or --version anywhere before "--"
// wins over the rest; an unknown option fails with "unknown option %q".
Result<Command> ParseCommand(std::span<const char* const> args);

// The text --help prints; also the source of the manual page.
std::string UsageText();
// "lumora " and the version, with a final line feed.
std::string VersionText();

}  // namespace lumora::gtk
