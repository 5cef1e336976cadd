// The desktop window around the page: one GTK window holding a WebKit web view that shows
// the embedded page, the bridge between the page and the one App, the native dialogs and
// file drops. The window is 1440 × 900 (at least 1040 × 640), titled "Lumora", dark before
// the page paints, and refuses to go anywhere but its own page.
//
// Closing asks the service first (App::beforeClose runs on a thread of its own so that its
// question can be shown); when it agrees, the running job is cancelled and Run returns.
//
//   gtk_init_check(nullptr, nullptr);
//   lumora::gtk::Host host;
//   host.Open({"/home/you/a.srt"}); // queued once the service has started
//   auto ran = host.Run();   // returns when the window has closed
//
// Main thread only, one Host per process.
#pragma once

#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "hosts/gtk/bridge.h"
#include "hosts/gtk/mainloop.h"
#include "hosts/gtk/media_server.h"
#include "hosts/gtk/pool.h"
#include "hosts/gtk/shell.h"

typedef struct _GtkWidget GtkWidget;

namespace lumora::gtk {

// Ways for a test program to watch the real window from inside; the product uses none.
struct HostOptions {
  // Scripts injected into the page after it has been parsed, after the bridge.
  std::vector<std::string> scripts;
  // A second message channel (window.webkit.messageHandlers[channel]); onChannel receives
  // its messages on the main thread.
  std::string channel;
  std::function<void(std::string)> onChannel;
};

class Host {
 public:
  explicit Host(HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Opens the window, starts the service and runs until the window has closed.
  Result<void> Run();
  // As if the user asked to close the window.
  void RequestClose();
  // As if the files of a text/uri-list had been dropped on the window.
  void DropUriList(std::string_view list);
  // Adds files and folders (absolute paths) to the queue through the service's import, as
  // a drop does: once the service has started and, while another job runs, after it ends.
  // Before Run or while it runs.
  void Open(std::vector<std::string> paths);
  // Brings the window to the front (another `lumora` was started).
  void Present();

 private:
  Result<void> build();
  GtkWidget* newView();
  bool decideClose();
  void finishClose(bool prevent);
  void destroyed();
  void importOpened();

  HostOptions options_;
  std::stop_source stop_;
  MainQueue main_;
  WindowShell shell_;
  app::App app_;
  std::unique_ptr<MediaServer> media_;  // the page's media over HTTPS; none when it failed to start
  WorkerPool pool_{4};
  Bridge bridge_;
  std::function<void(std::vector<std::string>)> onDrop_;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  bool closing_ = false;
  bool closeApproved_ = false;
  std::mutex openMu_;                   // guards the three below
  bool running_ = false;                // Run has started the service
  bool importing_ = false;              // a thread is importing opening_
  std::vector<std::string> opening_;    // opened and not yet imported
  std::latch started_{1};               // the service has started
  std::jthread starter_;
  std::jthread closer_;
};

}  // namespace lumora::gtk
