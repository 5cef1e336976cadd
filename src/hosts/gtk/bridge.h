// Carries the page's calls to the service and the service's answers and events back.
// The page side is rpc::BridgeScript() (window.lumora). A call arrives on the main thread as
// a JSON-RPC message (read by rpc::Read), runs on a worker through the dispatch table, and its
// reply returns to the main thread, where it settles the page's promise. Calls may overlap; every request
// that names an id gets exactly one reply, so no promise is left waiting.
// All methods run on the main thread; only the Caller runs on the pool's workers.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dispatch.h"
#include "hosts/gtk/mainloop.h"
#include "hosts/gtk/pool.h"
#include "text/json.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace lumora::gtk {

class Bridge {
 public:
  // Answers one call with its result written as JSON text.
  using Caller =
      std::function<std::expected<std::string, app::CallError>(std::string_view, const text::Json&)>;

  // call runs on pool's workers and must be thread-safe.
  Bridge(MainQueue& main, WorkerPool& pool, Caller call);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Injects the bridge script at document start of every page and listens for its messages.
  void Attach(WebKitUserContentManager* manager);
  // The view that receives replies, events and drops; nullptr once it is gone.
  void SetView(WebKitWebView* view) { view_ = view; }
  // Calls received before Open wait, in order; Open lets them (and all later ones) run.
  // The window opens the bridge once the service has started.
  void Open();
  // Events are delivered in runs, at most one run a frame: the events that arrive meanwhile
  // go to the page as one message, which runs them in order. Pending events always go
  // before a reply or a drop, so the page sees everything in the order it was sent.
  void Event(const std::string& name, const text::Json& payload);
  void Drop(const std::vector<std::string>& paths);

  // Handles one message of the page (the JSON-RPC text).
  void Receive(std::string message);

 private:
  void run(std::string message);
  void reply(const std::string& replyText);
  // Delivers the pending events, if any.
  void flush();
  // Runs call (a statement using the arguments n and m) in the page.
  void deliver(const char* call, const std::string& name, const std::string& json);

  MainQueue& main_;
  WorkerPool& pool_;
  Caller call_;
  WebKitWebView* view_ = nullptr;
  bool open_ = false;
  std::vector<std::string> held_;
  // Pending events as the text of a JSON array's items: ["name",payload],...
  std::string pending_;
  size_t pendingCount_ = 0;
  bool flushPosted_ = false;
  int64_t lastFlush_ = 0;  // monotonic microseconds
  unsigned timer_ = 0;
};

}  // namespace lumora::gtk
