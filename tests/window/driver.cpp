// Runs the real window with a probe script injected into the page, for tests/window/run.
//   lumora-window-driver <probe.js> <results.json> <uri-list to drop> [screenshot.png]
// or through the `lumora` program's own start-up (its command line, one window per
// session), for tests/package/run:
//   lumora-window-driver --program <probe.js> <results.json> <screenshot.png> [ARGUMENT...]
// The probe talks to the driver over the "lumoraTest" channel:
//   {"kind":"drop"}                 → the driver drops the uri-list on the window
//   {"kind":"shot"}                 → the driver saves what the window shows as a PNG
//   {"kind":"shot","name":n}        → the same, to the screenshot's path with "-n" before
//                                     its extension (several shots from one probe)
//   {"kind":"cancel-dialog","title":t} → once a dialog titled t shows, the driver cancels
//                                     it as a user would (checked every 50 ms, for 60 s)
//   {"kind":"done","results":{...}} → the driver writes the results and closes the window
// Exit status: the window's own (0 after a normal close), 2 for a usage or file problem.
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <span>
#include <sstream>
#include <string_view>

#include "hosts/gtk/host.h"
#include "hosts/gtk/program.h"
#include "text/json.h"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool cancelShown(const std::string& title) {
  bool found = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr && !found; it = it->next) {
    auto* w = GTK_WINDOW(it->data);
    const char* t = gtk_window_get_title(w);
    if (GTK_IS_DIALOG(w) && gtk_widget_get_visible(GTK_WIDGET(w)) && t != nullptr && title == t) {
      gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
      found = true;
    }
  }
  g_list_free(windows);
  return found;
}

void cancelDialog(std::string title) {
  struct Wait {
    std::string title;
    int tries;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      +[](gpointer data) -> gboolean {
        auto* w = static_cast<Wait*>(data);
        if (cancelShown(w->title) || --w->tries <= 0) return G_SOURCE_REMOVE;
        return G_SOURCE_CONTINUE;
      },
      new Wait{std::move(title), 1200}, +[](gpointer data) { delete static_cast<Wait*>(data); });
}

// The window titled "Lumora", or nullptr.
GtkWidget* lumoraWindow() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(it->data));
    if (t != nullptr && std::string_view(t) == "Lumora") found = GTK_WIDGET(it->data);
  }
  g_list_free(windows);
  return found;
}

// Saves the window titled "Lumora" as it is on the screen; complains on stderr otherwise.
void saveShot(const std::string& path) {
  GtkWidget* found = lumoraWindow();
  GdkWindow* w = found != nullptr ? gtk_widget_get_window(found) : nullptr;
  int x = 0, y = 0;
  if (w != nullptr) gdk_window_get_origin(w, &x, &y);
  GdkPixbuf* shot = w != nullptr ? gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y,
                                                               gdk_window_get_width(w),
                                                               gdk_window_get_height(w))
                                 : nullptr;
  GError* error = nullptr;
  if (shot == nullptr || !gdk_pixbuf_save(shot, path.c_str(), "png", &error, nullptr)) {
    std::cerr << "lumora-window-driver: no screenshot: "
              << (error != nullptr ? error->message : "window not found") << "\n";
  }
  if (error != nullptr) g_error_free(error);
  if (shot != nullptr) g_object_unref(shot);
}

// shot.png, or shot-name.png for a named shot.
std::string shotFile(const std::string& path, const std::string& name) {
  if (name.empty()) return path;
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-" + name;
  return path.substr(0, dot) + "-" + name + path.substr(dot);
}

// Options that inject the probe and answer its messages; drop drops the uri-list.
lumora::gtk::HostOptions probeOptions(const char* probePath, std::string resultsPath,
                                      std::string shotPath, std::function<void()> drop) {
  lumora::gtk::HostOptions options;
  options.scripts.push_back(readFile(probePath));
  options.channel = "lumoraTest";
  options.onChannel = [=](std::string message) {
    auto m = lumora::text::ParseJSON(message);
    if (!m || !m->is_object()) return;
    std::string kind = m->value("kind", "");
    if (kind == "drop") drop();
    if (kind == "shot" && !shotPath.empty()) saveShot(shotFile(shotPath, m->value("name", "")));
    if (kind == "cancel-dialog") cancelDialog(m->value("title", ""));
    if (kind == "done") {
      std::ofstream(resultsPath, std::ios::binary) << lumora::text::Dump((*m)["results"], 2);
      if (GtkWidget* w = lumoraWindow()) gtk_window_close(GTK_WINDOW(w));  // as a user would
    }
  };
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string_view(argv[1]) == "--program") {
    return lumora::gtk::RunProgram(std::span<const char* const>(argv + 5, argc - 5),
                                   probeOptions(argv[2], argv[3], argv[4], [] {}));
  }
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: lumora-window-driver <probe.js> <results.json> <uri-list> [shot.png]\n";
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "lumora-window-driver: no display\n";
    return 2;
  }
  std::string uriList = argv[3];
  lumora::gtk::Host* self = nullptr;
  lumora::gtk::Host host(probeOptions(argv[1], argv[2], argc == 5 ? argv[4] : "",
                                      [&] { self->DropUriList(uriList); }));
  self = &host;
  auto ran = host.Run();
  if (!ran) {
    std::cerr << "lumora-window-driver: " << ran.error().message << "\n";
    return 1;
  }
  return 0;
}
