// Runs the real window with a probe script injected into the page, for tests/window/run.
//   lumora-window-driver <probe.js> <results.json> <uri-list to drop>
// The probe talks to the driver over the "lumoraTest" channel:
//   {"kind":"drop"}                 → the driver drops the uri-list on the window
//   {"kind":"done","results":{...}} → the driver writes the results and closes the window
// Exit status: the window's own (0 after a normal close), 2 for a usage or file problem.
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "hosts/gtk/host.h"
#include "text/json.h"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumora-window-driver <probe.js> <results.json> <uri-list>\n";
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "lumora-window-driver: no display\n";
    return 2;
  }
  std::string probe = readFile(argv[1]);
  std::string resultsPath = argv[2];
  std::string uriList = argv[3];
  lumora::gtk::Host* self = nullptr;
  lumora::gtk::HostOptions options;
  options.scripts.push_back(probe);
  options.channel = "lumoraTest";
  options.onChannel = [&](std::string message) {
    auto m = lumora::text::ParseJSON(message);
    if (!m || !m->is_object()) return;
    std::string kind = m->value("kind", "");
    if (kind == "drop") self->DropUriList(uriList);
    if (kind == "done") {
      std::ofstream(resultsPath, std::ios::binary) << lumora::text::Dump((*m)["results"], 2);
      self->RequestClose();
    }
  };
  lumora::gtk::Host host(std::move(options));
  self = &host;
  auto ran = host.Run();
  if (!ran) {
    std::cerr << "lumora-window-driver: " << ran.error().message << "\n";
    return 1;
  }
  return 0;
}
