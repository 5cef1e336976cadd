/*
 * Turns the arguments into printed text, a hand-over to another instance, or a window that runs
 * until it closes. A parse failure gives status 2, and every later failure goes through one helper
 * that gives 1. The order in the window path matters: the hand-over is tried before GTK is
 * initialised, and the first files are queued before the main loop runs.
 */
#include "hosts/gtk/program.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "hosts/gtk/command.h"
#include "hosts/gtk/instance.h"
#include "hosts/gtk/startup.h"

namespace lumora::gtk {

namespace {

constexpr int kUsageStatus = 2;

// Pass display as true only once GTK is initialised. The box blocks, so the line on standard error
// appears after it is dismissed.
int cannotStart(const std::string& message, bool display) {
  if (display) ShowStartupError(message);
  LogStartupFailure(message);
  return 1;
}

// An empty name counts as unset at both steps. With DISPLAY=":9" and no name from GDK the result
// is "cannot open display :9".
std::string noDisplay() {
  const char* name = gdk_get_display_arg_name();
  if (name == nullptr || *name == '\0') name = g_getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "cannot open display: no display is set";
  return std::string("cannot open display ") + name;
}

int window(const Command& command, HostOptions options) {
  Instance instance(!command.newWindow);
  if (instance.HandOver(command.files)) return 0;
  // No arguments are handed to GTK: the program takes none of its options.
  bool display = gtk_init_check(nullptr, nullptr);
  WebKitProbe probe;
  // Tested before the display, so an unsuitable web runtime is reported even where no window could
  // open.
  if (auto ok = app::CheckRuntime(probe); !ok) return cannotStart(ok.error().message, display);
  if (!display) return cannotStart(noDisplay(), false);
  Host host(std::move(options));
  host.Open(LocalPaths(command.files));
  instance.OnOpen([&host](std::vector<std::string> paths) {
    host.Open(std::move(paths));
    host.Present();
  });
  if (auto ran = host.Run(); !ran) return cannotStart(ran.error().message, true);
  return 0;
}

}  // namespace

int RunProgram(std::span<const char* const> args, HostOptions options) {
  g_set_prgname("lumora");
  g_set_application_name("Lumora");
  auto command = ParseCommand(args);
  if (!command) {
    std::fprintf(stderr, "lumora: %s\nTry 'lumora --help' for more information.\n",
                 command.error().message.c_str());
    return kUsageStatus;
  }
  switch (command->action) {
    case Command::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case Command::Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case Command::Action::Window:
      break;
  }
  return window(*command, std::move(options));
}

}  // namespace lumora::gtk
