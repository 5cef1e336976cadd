// One Lumora window per session. The first `lumora` owns the application's name on the
// session bus; a later one hands its files to it (or asks it to show its window) and ends.
// GLib's single-instance application support (GApplication) does the bus work; without a
// session bus, or for --new-window, every process is its own first instance.
//
//   Instance one(!command.newWindow);
//   if (one.HandOver(files)) return 0;                    // the running window has them
//   one.OnOpen([&](std::vector<std::string> paths) { ... });  // later hand-overs, main thread
//
// Main thread only. The handler runs while the GTK main loop runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

typedef struct _GApplication GApplication;

namespace lumora::gtk {

// The application's name on the session bus, and the desktop entry's name.
inline constexpr const char* kApplicationId = "org.lumora.Lumora";

class Instance {
 public:
  // unique: look for a running Lumora (and become the one others find).
  explicit Instance(bool unique);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // When another Lumora runs: hands it files (paths or file: URIs, relative ones to the
  // working folder; none asks it to show its window) and returns true. Otherwise false:
  // this process is the first.
  bool HandOver(const std::vector<std::string>& files);
  // Receives what later processes hand over: absolute local paths (empty: show the window).
  void OnOpen(std::function<void(std::vector<std::string>)> handler);

 private:
  GApplication* app_ = nullptr;
  std::function<void(std::vector<std::string>)> handler_;
};

// Absolute local paths for command-line files (paths, relative ones to the working
// folder, or file: URIs); URIs of other kinds are left out.
std::vector<std::string> LocalPaths(const std::vector<std::string>& files);

}  // namespace lumora::gtk
