// The `lumora` executable: checks the web runtime, then runs the window until it closes.
// Exit status 0 after a normal close; 1 when the program cannot start, after one line on
// standard error (and an error box when there is a display to show it on).
#include <gtk/gtk.h>

#include <csignal>
#include <string>

#include "app/app.h"
#include "hosts/gtk/host.h"
#include "hosts/gtk/startup.h"

namespace {

int cannotStart(const std::string& message, bool display) {
  if (display) lumora::gtk::ShowStartupError(message);
  lumora::gtk::LogStartupFailure(message);
  return 1;
}

std::string noDisplay() {
  const char* name = gdk_get_display_arg_name();
  if (name == nullptr || *name == '\0') name = g_getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "cannot open display: no display is set";
  return std::string("cannot open display ") + name;
}

}  // namespace

int main() {
  // A write past the file-size limit (ulimit -f) fails with EFBIG instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  g_set_prgname("lumora");
  g_set_application_name("Lumora");
  // No arguments are handed to GTK: the program takes no command-line options.
  bool display = gtk_init_check(nullptr, nullptr);
  lumora::gtk::WebKitProbe probe;
  if (auto ok = lumora::app::checkRuntime(probe); !ok) return cannotStart(ok.error().message, display);
  if (!display) return cannotStart(noDisplay(), false);
  lumora::gtk::Host host;
  if (auto ran = host.Run(); !ran) return cannotStart(ran.error().message, true);
  return 0;
}
